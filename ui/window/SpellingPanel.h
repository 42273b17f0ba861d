#pragma once

#include "application/q7_spell_controller.h"

#include <QString>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace Q7_NS {

class DocPresentationContext;
class HunspellChecker;

/// The spelling panel: the misspelt word found, the checker's guesses, and Change, Find Next
/// and Ignore; the dictionary's language among those installed. It works on the document
/// window in use (the application manager's current context).
class SpellingPanel final : public QWidget, public SpellingPanel_IF {
    Q_OBJECT
public:
    explicit SpellingPanel(QWidget* parent = nullptr);

    bool isPanelVisible() const override { return isVisible(); }
    void showPanel() override;
    void hidePanel() override { hide(); }
    void updateWithMisspelledWord(const std::string& word, const std::vector<std::string>& guesses) override;
    void spellingComplete() override;

    QLineEdit* wordField() const { return m_word; }
    QListWidget* guessList() const { return m_guesses; }
    QComboBox* languageChooser() const { return m_language; }
    /// The text Change puts in: the guess chosen, else the word as edited.
    QString replacement() const;
    /// Offers the checker's installed languages, its own chosen.
    void fillLanguages(const HunspellChecker& checker);

signals:
    void changeRequested(const QString& word);
    void findNextRequested();
    void ignoreRequested(const QString& word);
    void languageChosen(const QString& language);

private:
    QLineEdit* m_word;
    QListWidget* m_guesses;
    QComboBox* m_language;
    QLabel* m_status;
};

/// The program's one spelling checker with its panel: Hunspell with the dictionary of the
/// user's language, and the controller the windows' spelling commands go to.
class DesktopSpelling final : public QObject {
    Q_OBJECT
public:
    static DesktopSpelling& instance();
    ~DesktopSpelling() override;

    SpellController& controller() { return *m_controller; }
    SpellingPanel& panel() { return *m_panel; }
    HunspellChecker& checker() { return *m_checker; }
    /// Whether a dictionary is installed and loaded.
    bool available() const;
    /// Why the spelling commands are off, for their menu items; empty when available.
    QString unavailableReason() const;
    /// Tests give the completion message to a recorder instead of an alert.
    void setCompletionHandler(std::function<void()> handler) { m_completion = std::move(handler); }
    void reportComplete();

private:
    DesktopSpelling();
    static DocPresentationContext* currentContext();

    std::unique_ptr<HunspellChecker> m_checker;
    std::unique_ptr<SpellingPanel> m_panel;
    std::unique_ptr<SpellController> m_controller;
    std::function<void()> m_completion;
};

} // namespace Q7_NS
