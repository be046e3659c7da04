#pragma once

#include <QString>

#include <stdexcept>
#include <string>

namespace plat {

// Base of every error the programs raise themselves. The message is a
// user text: message() gives it as it was written, what() as UTF-8 for
// code that only knows std::exception.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message);
    explicit Error(const char* utf8);
    explicit Error(const std::string& utf8);

    const QString& message() const noexcept { return message_; }

    // The name a program prints before the message to tell the kinds of
    // failure apart: the class's own name, without its namespace.
    virtual QString className() const;

private:
    QString message_;
};

} // namespace plat
