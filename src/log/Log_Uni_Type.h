// Makes each (I/O class, token) pair a type of its own over the same I/O class.
#pragma once

template <class IO, class TOKEN> class Log_Uni_Type : public IO {
public:
    using IO::IO;
    Log_Uni_Type() = default;
    ~Log_Uni_Type() = default;
};

// The token of the logger core's file writer, Log_Uni_Type<Log_IO_FILE, this>.
class __LOG_TOK_Log_IO_FILE_Vantor_LoggerLog_IO_FILE__ {};
