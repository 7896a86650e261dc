// A logger configuration record: defaults from the constructor, values set in code, and options
// read from a section of an INI file by `load`.
#pragma once

#include "log/Log_Cfg.h"
#include "log/Log_Cfg_Heap_Reg.h"
#include "log/Log_File_Names.h"
#include "log/Log_Options.h"
#include "log/Log_Text.h"
#include "log/Log_Words.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// SOURCE is the option source load creates; CFG the interface the record implements.
template <class SOURCE, class CFG> class Log_Cfg_T final : public CFG {
public:
    static constexpr std::uint32_t default_maxsize = 10485760;
    static constexpr std::uint32_t min_maxsize = 81920;
    static constexpr std::int32_t default_maxcount = 20;
    static constexpr std::uint32_t default_level = 7;
    static constexpr std::uint32_t default_style = 255;
    static constexpr std::uint32_t plain_style = 256; // no prefix, no added line end, no banners

    // Main constructor. Null texts leave the field empty.
    Log_Cfg_T(const char* file, const char* title, std::int32_t mode) : m_mode(mode) {
        set_file(file);
        set_title(title);
        if (mode == 1 || mode == 3) {
            m_style = plain_style;
        }
    }

    // Everything empty or 0, then the values of `source` when given.
    explicit Log_Cfg_T(const CFG* source)
        : m_maxsize(0), m_maxcount(0), m_output(0), m_level(0), m_style(0), m_subjects(0), m_head(false),
          m_section(), m_mode(0), m_locale(), m_console_level(0) {
        assign_from(source);
    }

    Log_Cfg_T(const Log_Cfg_T&) = default;
    Log_Cfg_T& operator=(const Log_Cfg_T&) = default;
    ~Log_Cfg_T() = default;

    // Copies the values a Log_Cfg shows; config_file, section and the lists stay as they are.
    void assign_from(const CFG* source) {
        if (source == nullptr) {
            return;
        }
        m_maxsize = source->maxsize();
        m_maxcount = source->maxcount();
        m_overwrite = source->overwrite();
        m_output = source->output();
        m_level = source->level();
        m_style = source->style();
        m_subjects = source->subjects();
        m_module = source->module();
        m_flush = source->flush();
        m_mode = source->mode();
        m_head = source->head();
        if (const char* text = source->locale()) {
            m_locale = text;
        }
        m_console_level = source->console_level();
        m_charset = source->charset();
        m_start_time = source->start_time();
        m_start_tick = source->start_tick();
        if (const char* text = source->file()) {
            m_file = text;
        }
        if (const char* text = source->title()) {
            m_title = text;
        }
        m_config_time = 0;
    }

    // Log_Cfg
    const char* file() const override { return m_file.c_str(); }
    const char* title() const override { return m_title.c_str(); }
    const char* config_file() const override { return m_config_file.c_str(); }
    const char* locale() const override { return m_locale.c_str(); }
    std::uint32_t maxsize() const override { return m_maxsize; }
    bool overwrite() const override { return m_overwrite; }
    std::uint32_t output() const override { return shared(m_output); }
    std::uint32_t level() const override { return shared(m_level); }
    std::uint32_t style() const override { return shared(m_style); }
    std::uint32_t subjects() const override { return m_subjects; }
    bool flush() const override { return shared(m_flush); }
    std::int32_t maxcount() const override { return m_maxcount; }
    std::int32_t mode() const override { return m_mode; }
    bool head() const override { return m_head; }
    Log_Module module() const override { return m_module; }
    std::uint32_t console_level() const override { return shared(m_console_level); }
    std::int32_t charset() const override { return m_charset; }
    std::int64_t start_time() const override { return m_start_time; }
    std::uint32_t start_tick() const override { return m_start_tick; }

    // Fields the interface does not show.
    const std::vector<std::string>& include() const { return m_include; }
    const std::vector<std::string>& exclude() const { return m_exclude; }
    const char* section() const { return m_section.c_str(); }
    std::int64_t config_time() const { return m_config_time; }

    // Setters. Null texts are ignored.
    void set_file(const char* file) {
        if (file != nullptr) {
            m_file = file;
        }
    }
    void set_title(const char* title) {
        if (title != nullptr) {
            m_title = title;
        }
    }
    void set_output(std::uint32_t output) { publish(m_output, output); }
    void set_level(std::uint32_t level) {
        publish(m_level, level);
        publish(m_console_level, level);
    }
    void set_flush(bool flush) { publish(m_flush, flush); }
    void set_style(std::uint32_t style) { publish(m_style, style); }
    void set_module(Log_Module module) { m_module = module; }
    void set_start_time(std::int64_t start_time) { m_start_time = start_time; }
    void set_start_tick(std::uint32_t start_tick) { m_start_tick = start_tick; }

    // Further setters for configurations built in code.
    void set_maxsize(std::uint32_t maxsize) { m_maxsize = maxsize; }
    void set_maxcount(std::int32_t maxcount) { m_maxcount = maxcount; }
    void set_overwrite(bool overwrite) { m_overwrite = overwrite; }
    void set_head(bool head) { m_head = head; }
    void set_subjects(std::uint32_t subjects) { m_subjects = subjects; }
    void set_console_level(std::uint32_t console_level) { publish(m_console_level, console_level); }
    void set_charset(std::int32_t charset) { m_charset = charset; }
    void set_locale(const char* locale) {
        if (locale != nullptr) {
            m_locale = locale;
        }
    }
    void set_include(std::vector<std::string> include) { m_include = std::move(include); }
    void set_exclude(std::vector<std::string> exclude) { m_exclude = std::move(exclude); }

    // Reads the options of `section` (null keeps the current one) of `config_file` (null keeps the
    // current one). Result 0, or -1 when the option source cannot be opened.
    int load(const char* section = nullptr, const char* config_file = nullptr) {
        if (section != nullptr) {
            m_section = section;
        }
        auto source = std::make_unique<SOURCE>();
        if (source->open(m_section.c_str(), config_file != nullptr ? config_file : m_config_file.c_str()) ==
            -1) {
            source->close();
            return -1;
        }
        if (config_file != nullptr) {
            m_config_file = config_file;
        }
        log_resolve_config_file(m_config_file);
        m_config_time = log_config_time(m_config_file);

        std::int32_t overwrite = 0;
        std::int32_t flush = 0;
        std::int32_t head = m_head ? 1 : 0;
        std::int32_t charset = m_charset;
        std::string value;
        // A key counts only when its value is not empty.
        auto read = [&](const char* key) {
            value.clear();
            source->read_value(key, value);
            return !value.empty();
        };
        auto number = [&](const char* key, auto& field) {
            if (read(key)) {
                field =
                    static_cast<std::remove_reference_t<decltype(field)>>(log_option_number(value.c_str()));
            }
            return !value.empty();
        };

        number("output", m_output);
        number("subjects", m_subjects);
        number("maxsize", m_maxsize);
        number("overwrite", overwrite);
        number("flush", flush);
        number("maxcount", m_maxcount);
        number("mode", m_mode);
        number("head", head);
        if (read("locale")) {
            m_locale = value;
        }
        number("charset", charset);
        const bool has_level = number("level", m_level);
        const std::string level_text = value;
        const bool has_style = number("style", m_style);
        const std::string style_text = value;
        const bool has_console_level = number("console_level", m_console_level);
        const std::string console_level_text = value;

        m_overwrite = overwrite != 0;
        m_flush = flush != 0;
        m_head = head != 0;
        if (charset >= log_charset_own_width && charset <= log_charset_wide) {
            m_charset = charset;
        }

        if (read("title")) {
            m_title = value;
        }
        if (read("file")) {
            m_file = value;
        }
        source->read_list("include", m_include);
        source->read_list("exclude", m_exclude);

        if (has_level && m_level == 0) {
            match_field(m_level, level_text, log_level_words);
        }
        if (has_style) {
            match_field(m_style, style_text, log_style_words);
        }
        if (has_console_level && m_console_level == 0) {
            match_field(m_console_level, console_level_text, log_level_words);
        }
        if (has_level && !has_console_level) {
            m_console_level = m_level;
        }
        if (m_maxsize < min_maxsize) {
            m_maxsize = min_maxsize;
        }

        source->close();
        return 0;
    }

    // True when the modification time of config_file differs from the one last seen, which it
    // then remembers.
    bool config_changed() {
        const std::int64_t now = log_config_time(m_config_file);
        if (now == m_config_time) {
            return false;
        }
        m_config_time = now;
        return true;
    }

    // The include and exclude test: an exclude entry that equals the tag or occurs in the text
    // rejects; then an include entry that does so accepts; otherwise only an empty include list
    // accepts.
    bool accepts(const char* text, const char* tag) const {
        if (text == nullptr) {
            text = "";
        }
        auto hits = [&](const std::string& entry) {
            return (tag != nullptr && entry == tag) || std::strstr(text, entry.c_str()) != nullptr;
        };
        for (const std::string& entry : m_exclude) {
            if (hits(entry)) {
                return false;
            }
        }
        for (const std::string& entry : m_include) {
            if (hits(entry)) {
                return true;
            }
        }
        return m_include.empty();
    }

private:
    // The logger's writers read output, level, console_level, style and flush without its lock
    // while reload_config may set them under it: those reads and sets are atomic (relaxed; a
    // message sees the old or the new value). The fields are mutable only for that.
    template <class T> static T shared(T& field) {
        return std::atomic_ref<T>(field).load(std::memory_order_relaxed);
    }
    template <class T> static void publish(T& field, T value) {
        std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
    }

    static void match_field(std::uint32_t& field, const std::string& text, Log_Word_Table table) {
        std::int32_t number = 0;
        if (match_word(number, text.c_str(), table) == 0) {
            field = static_cast<std::uint32_t>(number);
        }
    }

    // In the order the record declares them.
    std::string m_file;
    std::string m_title;
    std::uint32_t m_maxsize = default_maxsize;
    std::int32_t m_maxcount = default_maxcount;
    mutable std::uint32_t m_output = 1;
    mutable std::uint32_t m_level = default_level;
    mutable std::uint32_t m_style = default_style;
    std::uint32_t m_subjects = 0xFFFFFFFFu;
    bool m_overwrite = false;
    mutable bool m_flush = false;
    bool m_head = true;
    Log_Module m_module = 0;
    std::vector<std::string> m_include;
    std::vector<std::string> m_exclude;
    std::string m_config_file;
    std::string m_section = "logger";
    std::int64_t m_config_time = 0;
    std::int32_t m_mode = 0;
    std::string m_locale = ".ACP";
    mutable std::uint32_t m_console_level = default_level;
    std::int32_t m_charset = 0;
    std::int64_t m_start_time = 0;
    std::uint32_t m_start_tick = 0;
};

// The configuration the logging library uses.
using Log_Cfg_Reg = Log_Cfg_T<Log_Cfg_Heap_Reg, Log_Cfg>;
