#pragma once

#include "ui/window/DocumentFileCommands_IF.h"
#include "ui/window/PrintDialog.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace pw_test {

/// Answers a window's questions from the test: records alerts, and answers with the save path,
/// the files and the print choice the test gives, remembering what each question offered. It
/// answers at once, or, with `holdAnswers`, keeps the answer for the test to give later with
/// answerHeld(), as a person answers a dialog left open.
class ScriptedWindowDialogs : public Q7_NS::WindowDialogs_IF {
public:
    ScriptedWindowDialogs(QStringList* alerts, QString path) : savePath(std::move(path)), m_alerts(alerts) {}

    void alert(const QString& title, const QString& message) override { m_alerts->push_back(title + ": " + message); }
    void chooseSavePath(const QString& title, const QString& startPath, const QString&, PathAnswer answer) override
    {
        offeredTitle = title;
        offeredPath = startPath;
        hold([this, answer = std::move(answer)] { answer(savePath); });
    }
    void chooseOpenPaths(const QString& title, const QStringList& suffixes, PathsAnswer answer) override
    {
        openTitle = title;
        openSuffixes = suffixes;
        hold([this, answer = std::move(answer)] { answer(openPaths); });
    }
    void choosePrint(const Q7_NS::PrinterList&, int pageCount, const QString& proposedPdfPath,
                     PrintAnswer answer) override
    {
        printPageCount = pageCount;
        offeredPath = proposedPdfPath;
        hold([this, answer = std::move(answer)] { answer(print ? &*print : nullptr); });
    }

    /// Gives the answer kept back, with the script as it stands now; false when none waits.
    bool answerHeld()
    {
        if (!m_held)
            return false;
        std::exchange(m_held, {})();
        return true;
    }

    /// The answers the questions get.
    QString savePath;
    QStringList openPaths;
    std::optional<Q7_NS::PrintChoice> print;
    bool holdAnswers = false;

    /// What the last questions offered.
    QString offeredTitle;
    QString offeredPath;
    QString openTitle;
    QStringList openSuffixes;
    int printPageCount = 0;

private:
    void hold(std::function<void()> answer)
    {
        if (!holdAnswers)
            return answer();
        m_held = std::move(answer);
    }

    QStringList* m_alerts;
    std::function<void()> m_held;
};

} // namespace pw_test
