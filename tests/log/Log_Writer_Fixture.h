// A real logger on a log file in a fresh folder, for the writer, front and facade tests.
#pragma once

#include "log/Log_Bootstrap.h"
#include "platform/TextFile.h"

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>

namespace log_test {

namespace fs = std::filesystem;

inline std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a text-mode file holds, its CR LF read back as line feeds.
inline std::string read_text(const fs::path& file) {
    return quarvel::platform::fromTextMode(read_bytes(file));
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
    Writer_Test()
        : dir_(fs::temp_directory_path() / ("Log_Writers_" + std::to_string(::getpid()) + "_" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name())),
          file_((dir_ / "w.log").string()), cfg_(file_.c_str(), "Writer Test", 0) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        cfg_.set_head(false);
        cfg_.set_locale("C.UTF-8");
        cfg_.set_level(0x1FF);
    }
    ~Writer_Test() override {
        logger_.close();
        fs::remove_all(dir_);
    }

    void open() { ASSERT_EQ(logger_.open(&cfg_, nullptr, 0), 0); }
    // Everything written so far, flushed first.
    std::string text() {
        logger_.flush_output();
        return read_text(file_);
    }
    // What the file holds without a flush.
    std::string on_disk() const { return read_text(file_); }

    fs::path dir_;
    std::string file_;
    Log_Cfg_Reg cfg_;
    Locale_Scope locale_;
    Log_Process_Logger logger_;
};

} // namespace log_test
