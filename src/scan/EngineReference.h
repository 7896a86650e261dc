// One counted reference to a compiled engine: the engine stays alive while any reference does.
//
// A worker takes one before it starts, so uninit can drop the owner's reference at once while
// running scans finish their files with the same engine.
#pragma once

struct cl_engine;

namespace quarvel::scan {

class EngineReference {
public:
    EngineReference() = default;
    // Adds a reference to the engine; an empty reference when the engine is null.
    explicit EngineReference(cl_engine* engine);
    EngineReference(const EngineReference& other);
    EngineReference(EngineReference&& other) noexcept;
    EngineReference& operator=(EngineReference other) noexcept;
    ~EngineReference();

    const cl_engine* get() const { return m_engine; }

private:
    cl_engine* m_engine = nullptr;
};

} // namespace quarvel::scan
