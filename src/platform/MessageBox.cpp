#include "MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace plat {

std::vector<int> messageBoxButtons(unsigned flags)
{
    switch (flags & 0xF) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {IDOK};
    }
}

int messageBoxDefaultResult(unsigned flags)
{
    const std::vector<int> b = messageBoxButtons(flags);
    const size_t i = (flags >> 8) & 0xF;
    return i < b.size() ? b[i] : b[0];
}

namespace {

struct Registry {
    std::mutex mutex;
    std::shared_ptr<MessageBoxHandler> current;
};

Registry& registry()
{
    static Registry r;
    return r;
}

void writeBox(const char* lead, const QString& text, const QString& caption)
{
    const QByteArray line = QByteArray(lead) + caption.toLocal8Bit() + ": " + text.toLocal8Bit() + "\n";
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

// Stands in until a handler is installed.
class MissingMessageBoxHandler : public MessageBoxHandler {
public:
    int show(const QString& text, const QString& caption, unsigned) override
    {
        writeBox("message box shown with no handler installed: ", text, caption);
        std::abort();
    }
};

} // namespace

int StandardErrorMessageBoxHandler::show(const QString& text, const QString& caption, unsigned flags)
{
    writeBox("", text, caption);
    return messageBoxDefaultResult(flags);
}

int ScriptedMessageBoxHandler::show(const QString& text, const QString& caption, unsigned flags)
{
    shown.push_back({text, caption, flags});
    if (answers.empty())
        return messageBoxDefaultResult(flags);
    const int a = answers.front();
    answers.pop_front();
    return a;
}

MessageBoxHandler& messageBoxHandler()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    if (!r.current) {
        static MissingMessageBoxHandler missing;
        return missing;
    }
    return *r.current;
}

std::shared_ptr<MessageBoxHandler> setMessageBoxHandler(std::shared_ptr<MessageBoxHandler> handler)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    auto old = std::move(r.current);
    r.current = std::move(handler);
    return old;
}

} // namespace plat
