/*
 * Puts a spelling panel in front of a checker and a controller. The panel decides nothing itself:
 * its buttons emit signals, and DesktopSpelling turns them into controller calls on the document
 * context current at that moment. Words and guesses come back through updateWithMisspelledWord,
 * and the end of a check goes from spellingComplete to reportComplete. The checker, panel and
 * controller belong to the single DesktopSpelling, which is created on first use.
 */
#include "ui/window/SpellingPanel.h"

#include "ui/services/TopLevelLoop.h"

#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "integration/text/q7_hunspell_checker.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace Q7_NS {

SpellingPanel::SpellingPanel(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("SpellingPanel"));
    setWindowTitle(tr("Spelling"));
    auto* layout = new QVBoxLayout(this);
    m_status = new QLabel(tr("Not in the dictionary:"));
    m_word = new QLineEdit;
    m_word->setObjectName(QStringLiteral("misspelledWord"));
    m_guesses = new QListWidget;
    m_guesses->setObjectName(QStringLiteral("guesses"));
    layout->addWidget(m_status);
    layout->addWidget(m_word);
    layout->addWidget(new QLabel(tr("Guesses:")));
    layout->addWidget(m_guesses, 1);

    auto* buttons = new QHBoxLayout;
    auto* change = new QPushButton(tr("Change"));
    change->setObjectName(QStringLiteral("changeButton"));
    auto* next = new QPushButton(tr("Find Next"));
    next->setObjectName(QStringLiteral("findNextButton"));
    auto* ignore = new QPushButton(tr("Ignore"));
    ignore->setObjectName(QStringLiteral("ignoreButton"));
    buttons->addWidget(change);
    buttons->addWidget(next);
    buttons->addWidget(ignore);
    layout->addLayout(buttons);

    auto* languageRow = new QFormLayout;
    m_language = new QComboBox;
    m_language->setObjectName(QStringLiteral("language"));
    languageRow->addRow(tr("Dictionary:"), m_language);
    layout->addLayout(languageRow);

    connect(change, &QPushButton::clicked, this, [this] { emit changeRequested(replacement()); });
    connect(next, &QPushButton::clicked, this, [this] { emit findNextRequested(); });
    // Ignore sends the word field's text, whereas Change and a double click send replacement(),
    // which prefers the selected guess.
    connect(ignore, &QPushButton::clicked, this, [this] { emit ignoreRequested(m_word->text()); });
    connect(m_guesses, &QListWidget::itemDoubleClicked, this, [this] { emit changeRequested(replacement()); });
    // `activated` comes only from a choice by the user, so filling the list or setting its index
    // in code does not emit languageChosen.
    connect(m_language, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { emit languageChosen(m_language->itemData(index).toString()); });
}

void SpellingPanel::showPanel()
{
    show();
    raise();
}

// The first guess is selected so that Change can use it straight away: for "teh" with the guesses
// "the" and "ten", replacement() gives "the". With no guesses the cleared list has no current
// item, and replacement() falls back on the word field.
void SpellingPanel::updateWithMisspelledWord(const std::string& word, const std::vector<std::string>& guesses)
{
    m_word->setText(QString::fromStdString(word));
    m_guesses->clear();
    for (const std::string& guess : guesses)
        m_guesses->addItem(QString::fromStdString(guess));
    if (m_guesses->count() > 0)
        m_guesses->setCurrentRow(0);
}

// Must not run while DesktopSpelling is being constructed, since instance() would then re-enter
// its own static initialisation.
void SpellingPanel::spellingComplete() { DesktopSpelling::instance().reportComplete(); }

QString SpellingPanel::replacement() const
{
    const QListWidgetItem* guess = m_guesses->currentItem();
    return guess != nullptr ? guess->text() : m_word->text();
}

void SpellingPanel::fillLanguages(const HunspellChecker& checker)
{
    m_language->clear();
    for (const HunspellChecker::Dictionary& dictionary : checker.dictionaries()) {
        const QString language = QString::fromStdString(dictionary.language);
        const QLocale locale(language);
        // QLocale turns a name it does not recognise into the C locale; such a dictionary is
        // listed under its raw language name. A known one such as en_US reads "English (United
        // States)".
        const QString name = locale.language() != QLocale::C
                                 ? QStringLiteral("%1 (%2)").arg(QLocale::languageToString(locale.language()),
                                                                 QLocale::territoryToString(locale.territory()))
                                 : language;
        // The raw language name travels as the item's data, because languageChosen must send the
        // checker its own name and not the displayed one.
        m_language->addItem(name, language);
        if (dictionary.language == checker.language())
            m_language->setCurrentIndex(m_language->count() - 1);
    }
    // With one dictionary or none there is nothing to choose.
    m_language->setEnabled(m_language->count() > 1);
}

// Created on the first call, which needs a QApplication because the constructor makes a widget. It
// is never deleted, so static destruction does not tear down that widget after the application
// object has gone.
DesktopSpelling& DesktopSpelling::instance()
{
    static DesktopSpelling* spelling = new DesktopSpelling;
    return *spelling;
}

DesktopSpelling::DesktopSpelling()
    : m_checker(std::make_unique<HunspellChecker>()), m_panel(std::make_unique<SpellingPanel>())
{
    // The controller takes references to the checker and the panel, so it is made after both; as
    // the later member it is also destroyed before them.
    m_controller = std::make_unique<SpellController>(*m_checker, *m_panel);
    connect(m_panel.get(), &SpellingPanel::findNextRequested, this,
            [this] { m_controller->checkSpelling(currentContext(), true); });
    connect(m_panel.get(), &SpellingPanel::changeRequested, this,
            [this](const QString& word) { m_controller->changeSpelling(currentContext(), word.toStdString()); });
    // Ignoring a word goes straight on to the next check, so one click both skips the word and
    // continues the search.
    connect(m_panel.get(), &SpellingPanel::ignoreRequested, this, [this](const QString& word) {
        m_controller->ignoreSpelling(currentContext(), word.toStdString());
        m_controller->checkSpelling(currentContext(), true);
    });
    connect(m_panel.get(), &SpellingPanel::languageChosen, this,
            [this](const QString& language) { m_checker->setLanguage(language.toStdString()); });
    m_panel->fillLanguages(*m_checker);
}

DesktopSpelling::~DesktopSpelling() = default;

bool DesktopSpelling::available() const { return m_checker->isAvailable(); }

QString DesktopSpelling::unavailableReason() const
{
    if (available())
        return {};
    return tr("no spelling dictionary is installed (Hunspell dictionaries, such as hunspell-en-us)");
}

void DesktopSpelling::reportComplete()
{
    // An installed handler replaces the message box entirely.
    if (m_completion) {
        m_completion();
        return;
    }
    // open() returns without waiting for the answer, so the box lives on the heap and deletes
    // itself when closed.
    auto* box = new QMessageBox(QMessageBox::Information, tr("Spelling Checker"), tr("Spelling Check Completed"),
                                QMessageBox::Ok, QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    TopLevelLoop::holdClosesWhileShown(*box);
    box->open();
}

// Looked up afresh for each request, so the panel follows the user from one document to another.
// Null when there is no manager, no current context, or one of another type; the callers pass that
// null on to the controller.
DocPresentationContext* DesktopSpelling::currentContext()
{
    ApplicationManager_IF* manager = applicationManager();
    return manager != nullptr ? dynamic_cast<DocPresentationContext*>(manager->getCurrentPC()) : nullptr;
}

} // namespace Q7_NS
