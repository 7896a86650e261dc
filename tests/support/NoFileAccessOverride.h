// Makes permission bits bind the calling thread even when it runs as root.
//
// Root passes every read and search check, so a folder with mode 000 is still listed. While an
// object of this class lives, the calling thread lacks the capabilities that bypass those checks,
// and so does every thread it starts meanwhile (threads inherit them), scan workers included.
#pragma once

namespace quarvel::test {

class NoFileAccessOverride {
public:
    NoFileAccessOverride();
    ~NoFileAccessOverride();
    NoFileAccessOverride(const NoFileAccessOverride&) = delete;
    NoFileAccessOverride& operator=(const NoFileAccessOverride&) = delete;

private:
    unsigned m_effective[2] = {0, 0};
};

} // namespace quarvel::test
