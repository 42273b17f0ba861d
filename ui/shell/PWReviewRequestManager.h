#pragma once

#include "ui/widgets/PWStarRatingsView.h"

#include "application/q7_property_value.h"

#include <QDialog>
#include <QLabel>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Q7_NS {

class PWUserDefaultsManager;

/// Now and then asks the user to rate the application with five stars, paced by the recorded
/// usage, and keeps the answers and pacing counters in the settings under "ReviewMetrics".
class PWReviewRequestManager : public QObject, public PWStarRatingsViewDelegate {
    Q_OBJECT
public:
    /// The usage figures the pacing rules read (finished active periods only).
    struct UsageFigures {
        int64_t activeTimeInSecondsSinceLaunch = 0;
        int64_t totalActiveTimeInSecondsForThisVersion = 0;
        int64_t sessionNumber = 0;
    };
    struct Services {
        std::function<UsageFigures()> usage;
        /// The window the sheets are shown on; none means no request is shown.
        std::function<QWidget*()> mainWindow;
        /// Opens a web page by tag; false when the tag has none.
        std::function<bool(int tag)> dispatchURLWithTag;
    };

    /// Works on `defaults` (which must outlive the manager).
    PWReviewRequestManager(PWUserDefaultsManager& defaults, Services services);
    ~PWReviewRequestManager() override;

    void appDidFinishLaunching() { loadDefaults(); }
    void appBecameActive() { runReviewRequestSequence(); }

    void loadDefaults();
    /// Decides whether to ask; when it does, the star sheet follows half a second later.
    /// Returns whether it asked.
    bool runReviewRequestSequence();
    void presentStarsSheet();

    // The sheets' answers.
    void dismissStarsSheet();
    void noThanksCloseStarsCrossClickedSheet();
    void remindMeLaterCloseStarsCrossClickedSheet();
    void closeStarsFeedbackSheet();
    void closeRatingRequestSheetAndRate();
    void noThanksCloseRatingRequestSheet();
    void remindMeLaterCloseRatingRequestSheet();

    void selectionDidChangeForStarRatingsView(PWStarRatingsView& view) override;
    void selectionDidLatchForStarRatingsView(PWStarRatingsView& view) override;

    bool defaultsLoaded() const { return m_defaultsLoaded; }
    bool everAskAgain() const { return m_everAskAgain; }
    bool askAgain() const { return m_askAgain; }
    bool sentToRatingsDestination() const { return m_sentToRatingsDestination; }
    int64_t currentSessionDurationThreshold() const { return m_currentSessionDurationThreshold; }
    int64_t sessionNumberAtLastAsk() const { return m_sessionNumberAtLastAsk; }
    int64_t totalDurationAtLastAsk() const { return m_totalDurationAtLastAsk; }
    int64_t askCount() const { return m_askCount; }

    // The sheets, made the first time one is needed; null before.
    QDialog* starsSheet() const { return m_StarsSheet; }
    QDialog* starsCrossClickedSheet() const { return m_StarsCrossClickedSheet; }
    QDialog* starsFeedbackSheet() const { return m_StarsFeedbackSheet; }
    QDialog* ratingsRequestSheet() const { return m_RatingsRequestSheet; }
    PWStarRatingsView* starRatingsView() const { return m_StarRatingsView; }
    QLabel* starsTextMsg() const { return m_StarsTextMsg; }

private:
    void loadRatingsUI();
    QDialog* makeSheet(const QString& title, QLabel* message, QWidget* extra,
                       const std::vector<std::pair<QString, void (PWReviewRequestManager::*)()>>& buttons,
                       void (PWReviewRequestManager::*onEscape)());
    void setStarRatingPromptMsg();
    void didEndStarsSheet();
    bool showSheet(QDialog* sheet);
    void endSheet(QDialog* sheet);
    void writeDefaults();

    PWUserDefaultsManager& m_defaults;
    Services m_services;

    bool m_defaultsLoaded = false;
    bool m_everAskAgain = true;
    bool m_askAgain = true;
    bool m_sentToRatingsDestination = false;
    // The sheets belong to the window they are shown on while they are shown, so a closed
    // window may take them with it; they are made again when next needed.
    QPointer<QDialog> m_StarsSheet;
    QPointer<QLabel> m_StarsTextMsg;
    QPointer<PWStarRatingsView> m_StarRatingsView;
    int64_t m_NumSelectedStars = 0;
    QPointer<QDialog> m_StarsCrossClickedSheet;
    QPointer<QDialog> m_StarsFeedbackSheet;
    QPointer<QDialog> m_RatingsRequestSheet;
    QPointer<QLabel> m_RatingsRequestTargetSiteMsg;
    PropertyValue::Dictionary m_mutableReviewMetrics;
    int64_t m_currentSessionDurationThreshold = 1800;
    int64_t m_sessionNumberAtLastAsk = 0;
    int64_t m_totalDurationAtLastAsk = 0;
    int64_t m_askCount = 0;
    std::string m_versionKey;
};

} // namespace Q7_NS
