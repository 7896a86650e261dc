// A real logger on a log file in a fresh folder, for the writer, front and facade tests.
#pragma once

#include "log/Log_Bootstrap.h"
#include "platform/TextFile.h"
#include "support/TempDir.h"

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace log_test {

namespace fs = std::filesystem;

inline std::string read_bytes(const fs::path& file) {
    return quarvel::test::TempDir::read(file);
}

// What a text-mode file holds, its CR LF read back as line feeds.
inline std::string read_text(const std::filesystem::path& file) {
    return quarvel::platform::fromTextMode(quarvel::test::TempDir::read(file));
}

inline std::string hex4(std::uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "%04x", id);
    return text;
}

// Restores the C locale a logger's open changes.
class Locale_Scope {
public:
    Locale_Scope() : saved_(std::setlocale(LC_ALL, nullptr)) {}
    ~Locale_Scope() { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

class Writer_Test : public testing::Test {
protected:
    Writer_Test() : file_((dir_ / "w.log").string()), cfg_(file_.c_str(), "Writer Test", 0) {
        cfg_.set_head(false);
        cfg_.set_locale("C.UTF-8");
        cfg_.set_level(0x1FF);
    }
    ~Writer_Test() override { logger_.close(); }

    void open() { ASSERT_EQ(logger_.open(&cfg_, nullptr, 0), 0); }
    // Everything written so far, flushed first.
    std::string text() {
        logger_.flush_output();
        return read_text(file_);
    }
    // What the file holds without a flush.
    std::string on_disk() const { return read_text(file_); }

    quarvel::test::TempDir temp_;
    const fs::path dir_ = temp_.path();
    std::string file_;
    Log_Cfg_Reg cfg_;
    Locale_Scope locale_;
    Log_Process_Logger logger_;
};

} // namespace log_test
