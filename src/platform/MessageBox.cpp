#include "MessageBox.h"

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
    MessageBoxFactory widgetFactory = nullptr;
};

Registry& registry()
{
    static Registry r;
    return r;
}

std::shared_ptr<MessageBoxHandler> makeDefault(const Registry& r)
{
    if (r.widgetFactory)
        if (auto h = r.widgetFactory())
            return h;
    return std::make_shared<ScriptedMessageBoxHandler>();
}

} // namespace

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
    if (!r.current)
        r.current = makeDefault(r);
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

void setWidgetMessageBoxFactory(MessageBoxFactory factory)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    r.widgetFactory = factory;
}

} // namespace plat
