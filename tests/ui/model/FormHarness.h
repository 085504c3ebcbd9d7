#pragma once

#include "ui/FormPlatform.h"
#include "ui/Unit1.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace voidpin::test {

// Stands in for the system: records what the window asked for and answers from scripts.
class FakePlatform : public FormPlatform {
public:
    struct Box {
        std::string text;
        std::string caption;
        BoxIcon icon;
        bool waitCursorShown; // the wait cursor was still up when the box came
    };
    struct Dialog {
        std::string title;
        std::string filterDescription;
        std::string pattern;
    };

    struct Question {
        std::string text;
        std::string caption;
    };

    std::vector<Box> boxes;
    std::vector<Question> questions;
    bool answerYes = true;
    std::function<void()> whileAsking;
    char patternSeparator = ' ';
    std::vector<Dialog> dialogs;
    std::deque<std::string> dialogAnswers; // one per dialog; empty text is a cancel
    std::function<void()> whileDialogOpen;
    int waitsBegun = 0;
    int waitsEnded = 0;
    std::function<void()> whenWaitEnds;
    int closes = 0;
    std::vector<std::string> repaints;
    ScreenPoint cursor;
    ScreenPoint window{199, 112};
    std::int32_t defaultAnswer = kHitClient;
    bool systemMoveWorks = true;
    int systemMoves = 0;
    std::vector<ScreenPoint> moves;
    char separator = '/';
    std::string executable = "/usr/local/bin/voidpin";

private:
    std::mutex m_workLock;
    std::condition_variable m_workCame;
    std::deque<std::function<void()>> m_work;

public:
    void showMessageBox(const std::string& text, const std::string& caption,
                        BoxIcon icon) override {
        boxes.push_back({text, caption, icon, waitsBegun > waitsEnded});
    }
    void beginWait() override { ++waitsBegun; }
    void endWait() override {
        if (whenWaitEnds) {
            whenWaitEnds();
        }
        ++waitsEnded;
    }
    bool askYesNo(const std::string& text, const std::string& caption) override {
        questions.push_back({text, caption});
        if (whileAsking) {
            whileAsking();
        }
        return answerYes;
    }
    char filterPatternSeparator() const override { return patternSeparator; }
    std::string openFileName(const std::string& title, const std::string& filterDescription,
                             const std::string& pattern) override {
        dialogs.push_back({title, filterDescription, pattern});
        if (whileDialogOpen) {
            whileDialogOpen();
        }
        std::string answer;
        if (!dialogAnswers.empty()) {
            answer = dialogAnswers.front();
            dialogAnswers.pop_front();
        }
        return answer;
    }
    void closeWindow() override { ++closes; }
    void repaintControl(const Control& control) override;
    ScreenPoint cursorPos() const override { return cursor; }
    ScreenPoint windowPos() const override { return window; }
    std::int32_t defaultHitTest(const HitTestMessage&) const override { return defaultAnswer; }
    bool startSystemMove() override {
        ++systemMoves;
        return systemMoveWorks;
    }
    void moveWindow(ScreenPoint topLeft) override {
        moves.push_back(topLeft);
        window = topLeft;
    }
    void showLeakView(LeakView& view, std::function<void()> closed) override {
        shownLeakView = &view;
        ++leakViewsShown;
        closeLeakView = std::move(closed);
    }
    void repaintLeakView() override { ++leakViewRepaints; }
    bool putOnClipboard(const std::string& text) override {
        if (!clipboardFree)
            return false;
        clipboard.push_back(text);
        return true;
    }
    std::vector<std::string> clipboard; // each text put there, in order
    bool clipboardFree = true;          // false: another program holds it
    LeakView* shownLeakView = nullptr;
    int leakViewsShown = 0;
    int leakViewRepaints = 0;
    std::function<void()> closeLeakView; // as the view's window does when it goes

    void runOnWindowThread(std::function<void()> work) override {
        const std::lock_guard<std::mutex> hold(m_workLock);
        m_work.push_back(std::move(work));
        m_workCame.notify_all();
    }
    // Runs the work asked of the window's thread as it comes, as the window's thread would,
    // until `done` holds; false when it has not after a minute, which no loaded machine needs.
    bool runWindowWorkUntil(const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!done()) {
            std::unique_lock<std::mutex> hold(m_workLock);
            if (!m_workCame.wait_until(hold, giveUp, [&] { return !m_work.empty(); }))
                return false;
            std::function<void()> work = std::move(m_work.front());
            m_work.pop_front();
            hold.unlock();
            work();
        }
        return true;
    }
    char pathSeparator() const override { return separator; }
    std::string executablePath() const override { return executable; }
};

// A fresh window over a fake system, and a pointer that moves in window pixels.
struct FormHarness {
    FakePlatform fake;
    TForm1 form{fake};

    void move(int x, int y) {
        fake.cursor = {fake.window.x + x, fake.window.y + y};
        form.pointerMove(x, y);
    }
    void press(int x, int y, MouseButton button = MouseButton::Left) {
        fake.cursor = {fake.window.x + x, fake.window.y + y};
        form.pointerDown(x, y, button);
    }
    void release(int x, int y, MouseButton button = MouseButton::Left) {
        fake.cursor = {fake.window.x + x, fake.window.y + y};
        form.pointerUp(x, y, button);
    }
    void click(int x, int y) {
        press(x, y);
        release(x, y);
    }
    // As the systems deliver it: a click, then a second press that ends the double click.
    void doubleClick(int x, int y) {
        click(x, y);
        press(x, y);
        form.pointerDoubleClick();
        release(x, y);
    }
};

} // namespace voidpin::test
