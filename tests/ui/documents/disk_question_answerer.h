#pragma once

#include "ui/widgets/FileChooser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace pw_test {

/// Answers the question about the file on disk as a user does, on the real box shown with
/// open(): with the buttons named, in turn, once each shows; "Save As…" then has its file
/// chooser, a probe in place of the chooser program, choose `saveAsPath` (none: cancelled).
/// Records what was asked.
class DiskQuestionAnswerer : public QObject {
public:
    struct Asked {
        std::string title;
        std::string message;
        /// The loop level the question was found at: deeper than the test's for a question
        /// that runs a loop of its own.
        int loopLevel = 0;
    };

    explicit DiskQuestionAnswerer(std::deque<QString> buttons = {}, QString saveAsPath = QString())
        : buttons(std::move(buttons)), saveAsPath(std::move(saveAsPath))
    {
        connect(&m_look, &QTimer::timeout, this, &DiskQuestionAnswerer::look);
        m_look.start(10);
        QStringList chooser;
        if (!this->saveAsPath.isEmpty())
            chooser << QStringLiteral("--choose=") + this->saveAsPath;
        Q7_NS::FileChooser::setChooserProgram(QStringLiteral(PW_CHOOSER_PROBE), chooser << QStringLiteral("--"));
    }
    ~DiskQuestionAnswerer() override { Q7_NS::FileChooser::setChooserProgram(QString()); }

    std::deque<QString> buttons;
    QString saveAsPath;
    std::vector<Asked> asked;

private:
    void look()
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->objectName() == "diskQuestion")
                return answer(*box);
        }
    }
    void answer(QMessageBox& box)
    {
        if (m_answering == &box)
            return;
        m_answering = &box;
        asked.push_back(
            {box.windowTitle().toStdString(), box.text().toStdString(), QThread::currentThread()->loopLevel()});
        const QString wanted = buttons.empty() ? QStringLiteral("Cancel") : buttons.front();
        if (!buttons.empty())
            buttons.pop_front();
        for (QAbstractButton* button : box.buttons())
            if (button->text() == wanted)
                return button->click();
        ADD_FAILURE() << "no button " << wanted.toStdString() << " on the question";
    }

    QTimer m_look;
    QPointer<QMessageBox> m_answering;
};

} // namespace pw_test
