/*
 * Keeps each non-null m_engine matched by one cl_engine_addref, undone by one cl_engine_free.
 */
#include "scan/EngineReference.h"

#include <clamav.h>
#include <utility>

namespace quarvel::scan {

EngineReference::EngineReference(cl_engine* engine) {
    // After a failed addref m_engine stays null, so the destructor frees nothing.
    if (engine != nullptr && cl_engine_addref(engine) == CL_SUCCESS) {
        m_engine = engine;
    }
}

EngineReference::EngineReference(const EngineReference& other) : EngineReference(other.m_engine) {}

EngineReference::EngineReference(EngineReference&& other) noexcept
    : m_engine(std::exchange(other.m_engine, nullptr)) {}

EngineReference& EngineReference::operator=(EngineReference other) noexcept {
    // The parameter holds a reference of its own; after the swap its destructor drops the old one.
    std::swap(m_engine, other.m_engine);
    return *this;
}

EngineReference::~EngineReference() {
    if (m_engine != nullptr) {
        cl_engine_free(m_engine); // drops this reference; frees the engine with the last one
    }
}

} // namespace quarvel::scan
