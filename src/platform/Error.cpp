#include "Error.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace plat {

Error::Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

Error::Error(const char* utf8) : std::runtime_error(utf8), message_(QString::fromUtf8(utf8)) {}

Error::Error(const std::string& utf8) : std::runtime_error(utf8), message_(QString::fromStdString(utf8)) {}

QString Error::className() const
{
    const char* mangled = typeid(*this).name();
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                                &std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
    const qsizetype scope = name.lastIndexOf(QStringLiteral("::"));
    return scope < 0 ? name : name.mid(scope + 2);
}

} // namespace plat
