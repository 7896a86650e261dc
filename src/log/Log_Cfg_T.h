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
    Log_Cfg_T(const char* file, const char* title, std::int32_t mode) : mode_(mode) {
        set_file(file);
        set_title(title);
        if (mode == 1 || mode == 3)
            style_ = plain_style;
    }

    // Everything empty or 0, then the values of `source` when given.
    explicit Log_Cfg_T(const CFG* source)
        : maxsize_(0), maxcount_(0), output_(0), level_(0), style_(0), subjects_(0), head_(false), section_(),
          mode_(0), locale_(), console_level_(0) {
        assign_from(source);
    }

    Log_Cfg_T(const Log_Cfg_T&) = default;
    Log_Cfg_T& operator=(const Log_Cfg_T&) = default;
    ~Log_Cfg_T() = default;

    // Copies the values a Log_Cfg shows; config_file, section and the lists stay as they are.
    void assign_from(const CFG* source) {
        if (source == nullptr)
            return;
        maxsize_ = source->maxsize();
        maxcount_ = source->maxcount();
        overwrite_ = source->overwrite();
        output_ = source->output();
        level_ = source->level();
        style_ = source->style();
        subjects_ = source->subjects();
        module_ = source->module();
        flush_ = source->flush();
        mode_ = source->mode();
        head_ = source->head();
        if (const char* text = source->locale())
            locale_ = text;
        console_level_ = source->console_level();
        charset_ = source->charset();
        start_time_ = source->start_time();
        start_tick_ = source->start_tick();
        if (const char* text = source->file())
            file_ = text;
        if (const char* text = source->title())
            title_ = text;
        config_time_ = 0;
    }

    // Log_Cfg
    const char* file() const override { return file_.c_str(); }
    const char* title() const override { return title_.c_str(); }
    const char* config_file() const override { return config_file_.c_str(); }
    const char* locale() const override { return locale_.c_str(); }
    std::uint32_t maxsize() const override { return maxsize_; }
    bool overwrite() const override { return overwrite_; }
    std::uint32_t output() const override { return shared(output_); }
    std::uint32_t level() const override { return shared(level_); }
    std::uint32_t style() const override { return shared(style_); }
    std::uint32_t subjects() const override { return subjects_; }
    bool flush() const override { return shared(flush_); }
    std::int32_t maxcount() const override { return maxcount_; }
    std::int32_t mode() const override { return mode_; }
    bool head() const override { return head_; }
    Log_Module module() const override { return module_; }
    std::uint32_t console_level() const override { return shared(console_level_); }
    std::int32_t charset() const override { return charset_; }
    std::int64_t start_time() const override { return start_time_; }
    std::uint32_t start_tick() const override { return start_tick_; }

    // Fields the interface does not show.
    const std::vector<std::string>& include() const { return include_; }
    const std::vector<std::string>& exclude() const { return exclude_; }
    const char* section() const { return section_.c_str(); }
    std::int64_t config_time() const { return config_time_; }

    // Setters. Null texts are ignored.
    void set_file(const char* file) {
        if (file != nullptr)
            file_ = file;
    }
    void set_title(const char* title) {
        if (title != nullptr)
            title_ = title;
    }
    void set_output(std::uint32_t output) { publish(output_, output); }
    void set_level(std::uint32_t level) {
        publish(level_, level);
        publish(console_level_, level);
    }
    void set_flush(bool flush) { publish(flush_, flush); }
    void set_style(std::uint32_t style) { publish(style_, style); }
    void set_module(Log_Module module) { module_ = module; }
    void set_start_time(std::int64_t start_time) { start_time_ = start_time; }
    void set_start_tick(std::uint32_t start_tick) { start_tick_ = start_tick; }

    // Further setters for configurations built in code.
    void set_maxsize(std::uint32_t maxsize) { maxsize_ = maxsize; }
    void set_maxcount(std::int32_t maxcount) { maxcount_ = maxcount; }
    void set_overwrite(bool overwrite) { overwrite_ = overwrite; }
    void set_head(bool head) { head_ = head; }
    void set_subjects(std::uint32_t subjects) { subjects_ = subjects; }
    void set_console_level(std::uint32_t console_level) { publish(console_level_, console_level); }
    void set_charset(std::int32_t charset) { charset_ = charset; }
    void set_locale(const char* locale) {
        if (locale != nullptr)
            locale_ = locale;
    }
    void set_include(std::vector<std::string> include) { include_ = std::move(include); }
    void set_exclude(std::vector<std::string> exclude) { exclude_ = std::move(exclude); }

    // Reads the options of `section` (null keeps the current one) of `config_file` (null keeps the
    // current one). Result 0, or -1 when the option source cannot be opened.
    int load(const char* section = nullptr, const char* config_file = nullptr) {
        if (section != nullptr)
            section_ = section;
        auto source = std::make_unique<SOURCE>();
        if (source->open(section_.c_str(), config_file != nullptr ? config_file : config_file_.c_str()) ==
            -1) {
            source->close();
            return -1;
        }
        if (config_file != nullptr)
            config_file_ = config_file;
        log_resolve_config_file(config_file_);
        config_time_ = log_config_time(config_file_);

        std::int32_t overwrite = 0;
        std::int32_t flush = 0;
        std::int32_t head = head_ ? 1 : 0;
        std::int32_t charset = charset_;
        std::string value;
        // A key counts only when its value is not empty.
        auto read = [&](const char* key) {
            value.clear();
            source->read_value(key, value);
            return !value.empty();
        };
        auto number = [&](const char* key, auto& field) {
            if (read(key))
                field =
                    static_cast<std::remove_reference_t<decltype(field)>>(log_option_number(value.c_str()));
            return !value.empty();
        };

        number("output", output_);
        number("subjects", subjects_);
        number("maxsize", maxsize_);
        number("overwrite", overwrite);
        number("flush", flush);
        number("maxcount", maxcount_);
        number("mode", mode_);
        number("head", head);
        if (read("locale"))
            locale_ = value;
        number("charset", charset);
        const bool has_level = number("level", level_);
        const std::string level_text = value;
        const bool has_style = number("style", style_);
        const std::string style_text = value;
        const bool has_console_level = number("console_level", console_level_);
        const std::string console_level_text = value;

        overwrite_ = overwrite != 0;
        flush_ = flush != 0;
        head_ = head != 0;
        if (charset >= 0 && charset <= 2)
            charset_ = charset;

        if (read("title"))
            title_ = value;
        if (read("file"))
            file_ = value;
        source->read_list("include", include_);
        source->read_list("exclude", exclude_);

        if (has_level && level_ == 0)
            match_field(level_, level_text, log_level_words);
        if (has_style)
            match_field(style_, style_text, log_style_words);
        if (has_console_level && console_level_ == 0)
            match_field(console_level_, console_level_text, log_level_words);
        if (has_level && !has_console_level)
            console_level_ = level_;
        if (maxsize_ < min_maxsize)
            maxsize_ = min_maxsize;

        source->close();
        return 0;
    }

    // True when the modification time of config_file differs from the one last seen, which it
    // then remembers.
    bool config_changed() {
        const std::int64_t now = log_config_time(config_file_);
        if (now == config_time_)
            return false;
        config_time_ = now;
        return true;
    }

    // The include and exclude test: an exclude entry that equals the tag or occurs in the text
    // rejects; then an include entry that does so accepts; otherwise only an empty include list
    // accepts.
    bool accepts(const char* text, const char* tag) const {
        if (text == nullptr)
            text = "";
        auto hits = [&](const std::string& entry) {
            return (tag != nullptr && entry == tag) || std::strstr(text, entry.c_str()) != nullptr;
        };
        for (const std::string& entry : exclude_)
            if (hits(entry))
                return false;
        for (const std::string& entry : include_)
            if (hits(entry))
                return true;
        return include_.empty();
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
        if (match_word(number, text.c_str(), table) == 0)
            field = static_cast<std::uint32_t>(number);
    }

    // In the order the record declares them.
    std::string file_;
    std::string title_;
    std::uint32_t maxsize_ = default_maxsize;
    std::int32_t maxcount_ = default_maxcount;
    mutable std::uint32_t output_ = 1;
    mutable std::uint32_t level_ = default_level;
    mutable std::uint32_t style_ = default_style;
    std::uint32_t subjects_ = 0xFFFFFFFFu;
    bool overwrite_ = false;
    mutable bool flush_ = false;
    bool head_ = true;
    Log_Module module_ = 0;
    std::vector<std::string> include_;
    std::vector<std::string> exclude_;
    std::string config_file_;
    std::string section_ = "logger";
    std::int64_t config_time_ = 0;
    std::int32_t mode_ = 0;
    std::string locale_ = ".ACP";
    mutable std::uint32_t console_level_ = default_level;
    std::int32_t charset_ = 0;
    std::int64_t start_time_ = 0;
    std::uint32_t start_tick_ = 0;
};

// The configuration the logging library uses.
using Log_Cfg_Reg = Log_Cfg_T<Log_Cfg_Heap_Reg, Log_Cfg>;
