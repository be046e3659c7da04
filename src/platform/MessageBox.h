#pragma once

// Modal message boxes with the Windows flag words and result codes, which
// the programs' callers compare against. Every box goes through the
// current handler: a QMessageBox one for the programs, a scripted one for
// tests and headless runs.

#include <QString>

#include <deque>
#include <memory>
#include <vector>

namespace plat {

// Button sets (low 4 bits of the flags).
inline constexpr unsigned MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
                          MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_CANCELTRYCONTINUE = 0x6;
// Icons (bits 4-7).
inline constexpr unsigned MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20,
                          MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40,
                          MB_ICONINFORMATION = 0x40;
// Default button (bits 8-11).
inline constexpr unsigned MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_DEFBUTTON4 = 0x300;
// Modality and others; all boxes here are modal to the application.
inline constexpr unsigned MB_APPLMODAL = 0x0, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000,
                          MB_SETFOREGROUND = 0x10000, MB_TOPMOST = 0x40000;

// Results.
inline constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7,
                     IDTRYAGAIN = 10, IDCONTINUE = 11;

// The result codes of a flag word's buttons, left to right.
std::vector<int> messageBoxButtons(unsigned flags);
// The result of the default button (the first when the flag names a
// button the set does not have).
int messageBoxDefaultResult(unsigned flags);

class MessageBoxHandler {
public:
    virtual ~MessageBoxHandler() = default;
    // Shows the box and returns the result code of the button pressed.
    virtual int show(const QString& text, const QString& caption, unsigned flags) = 0;
};

// QMessageBox, modal to the application's active window. Lives in the
// platform's widgets library (ravuna_platform_widgets); programs install
// it at start-up (ProgramStart.h).
class QtMessageBoxHandler : public MessageBoxHandler {
public:
    int show(const QString& text, const QString& caption, unsigned flags) override;
};

// For a run without a screen, where nobody could answer: writes every box
// to standard error and takes its default button.
class StandardErrorMessageBoxHandler : public MessageBoxHandler {
public:
    int show(const QString& text, const QString& caption, unsigned flags) override;
};

// For tests: answers from a queue and remembers what was shown; with the
// queue empty it presses the default button.
class ScriptedMessageBoxHandler : public MessageBoxHandler {
public:
    struct Shown {
        QString text;
        QString caption;
        unsigned flags;
    };
    int show(const QString& text, const QString& caption, unsigned flags) override;

    std::deque<int> answers;
    std::vector<Shown> shown;
};

// The handler every box goes through. A box shown before a handler was
// installed is a program that forgot its start-up: the box is written to
// standard error and the process aborts, rather than answering a question
// nobody saw.
MessageBoxHandler& messageBoxHandler();
// Installs a handler (null: none again); returns the previous one.
std::shared_ptr<MessageBoxHandler> setMessageBoxHandler(std::shared_ptr<MessageBoxHandler> handler);

} // namespace plat
