// A real logger on a log file in a fresh folder, for the writer, front and facade tests.
#pragma once

#include "Log_Test_Locale.h"
#include "log/Log_Bootstrap.h"
#include "platform/TextFile.h"
#include "support/ScopedLocale.h"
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

class Writer_Test : public testing::Test {
protected:
    Writer_Test() : m_file((m_dir / "w.log").string()), m_cfg(m_file.c_str(), "Writer Test", 0) {
        m_cfg.set_head(false);
        m_cfg.set_locale(sample_locale().name);
        m_cfg.set_level(0x1FF);
    }
    ~Writer_Test() override { m_logger.close(); }

    void open() { ASSERT_EQ(m_logger.open(&m_cfg, nullptr, 0), 0); }
    // Everything written so far, flushed first.
    std::string text() {
        m_logger.flush_output();
        return read_text(m_file);
    }
    // What the file holds without a flush.
    std::string on_disk() const { return read_text(m_file); }

    quarvel::test::TempDir m_temp;
    const fs::path m_dir = m_temp.path();
    std::string m_file;
    Log_Cfg_Reg m_cfg;
    quarvel::test::ScopedLocale m_locale; // puts back the C locale a logger's open changes
    Log_Process_Logger m_logger;
};

} // namespace log_test
