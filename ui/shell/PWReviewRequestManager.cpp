/*
 * Decides from usage figures whether to ask for a star rating, leads the user through a star sheet
 * and one follow-up sheet, and stores the outcome. loadDefaults has to run first, because
 * runReviewRequestSequence refuses until the stored state is in; when it agrees, a timer leads to
 * presentStarsSheet. A latched choice of 5 stars opens the rating request and 1 to 4 the thank-you
 * sheet, while closing the star sheet opens the ask-later sheet. The answers on those follow-up
 * sheets set the flags and end in writeDefaults.
 */
#include "ui/shell/PWReviewRequestManager.h"

#include "application/q7_user_defaults.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <type_traits>

namespace Q7_NS {

namespace {

// The first two keys stand at the top level of the metrics, beside one record per version; the
// other five are fields of such a record.
constexpr const char* kCanEverAskAgain = "CanEverAskAgain";
constexpr const char* kCurrentSessionDurationThreshold = "CurrentSessionDurationThreshold";
constexpr const char* kSessionNoAtLastAsk = "SessionNoAtLastAsk";
constexpr const char* kTotalDurationAtLastAsk = "TotalDurationAtLastAsk";
constexpr const char* kAskCount = "AskCount";
constexpr const char* kCanAskAgain = "CanAskAgain";
constexpr const char* kSentToRatingsDestination = "SentToRatingsDestination";

// The pacing of requests: the first of a version, and every later one.
constexpr int64_t kFirstAskVersionTotal = 21601;
// Compared with >, so session 3 is the first that can ask; the two gaps below are compared with
// >=.
constexpr int64_t kFirstAskSessionsAfter = 2;
constexpr int64_t kLaterAskSessionGap = 2;
// In seconds and compared with >=, so the gap is just over four hours; kFirstAskVersionTotal is
// just over six in the same way.
constexpr int64_t kLaterAskDurationGap = 14401;
constexpr int kPresentDelayMs = 500;
constexpr int kRatingSiteTag = 3008;

} // namespace

// The callbacks in services may be left empty: each is tested before it is called.
PWReviewRequestManager::PWReviewRequestManager(PWUserDefaultsManager& defaults, Services services)
    : m_defaults(defaults)
    , m_services(std::move(services))
{
}

PWReviewRequestManager::~PWReviewRequestManager()
{
    // A sheet has no parent until it is first shown, so nothing else would delete it. The pointer
    // of a sheet that went with its window is already null, and deleting null does nothing.
    for (QDialog* sheet : {m_StarsSheet.data(), m_StarsCrossClickedSheet.data(), m_StarsFeedbackSheet.data(),
                           m_RatingsRequestSheet.data()})
        delete sheet;
}

// Puts the flags and counters back to their starting values before reading, so a key missing from
// the store leaves the starting value and a repeated call carries nothing over.
void PWReviewRequestManager::loadDefaults()
{
    const PropertyValue::Dictionary& stored = m_defaults.reviewMetrics();
    m_versionKey = m_defaults.metricsAppVersionAsString();
    m_mutableReviewMetrics.clear();

    m_everAskAgain = true;
    m_currentSessionDurationThreshold = 1800;
    m_sessionNumberAtLastAsk = 0;
    m_totalDurationAtLastAsk = 0;
    m_askCount = 0;
    m_askAgain = true;
    m_sentToRatingsDestination = false;

    if (auto found = stored.find(kCanEverAskAgain); found != stored.end())
        m_everAskAgain = found->second.toBool();
    if (m_everAskAgain) {
        if (auto found = stored.find(kCurrentSessionDurationThreshold); found != stored.end())
            m_currentSessionDurationThreshold = found->second.toInteger();
        // Records of other versions are copied as they are, because writeDefaults hands over the
        // whole dictionary and they would otherwise be lost. The two top-level values are skipped
        // here, as they live in their own members.
        for (const auto& [key, record] : stored) {
            if (key == kCanEverAskAgain || key == kCurrentSessionDurationThreshold)
                continue;
            m_mutableReviewMetrics[key] = record;
            // A version without a record keeps m_askCount at 0 and m_askAgain on, so it is paced
            // as a first ask.
            if (key != m_versionKey)
                continue;
            const PropertyValue::Dictionary& fields = record.toDictionary();
            auto take = [&fields](const char* name, auto& into) {
                if (auto found = fields.find(name); found != fields.end()) {
                    // decltype gives a reference type for the parameter, so it is decayed before
                    // the comparison; without that the bool branch would never be chosen. A field
                    // absent from the record leaves its target alone.
                    if constexpr (std::is_same_v<std::decay_t<decltype(into)>, bool>)
                        into = found->second.toBool();
                    else
                        into = found->second.toInteger();
                }
            };
            take(kCanAskAgain, m_askAgain);
            take(kAskCount, m_askCount);
            take(kSessionNoAtLastAsk, m_sessionNumberAtLastAsk);
            take(kTotalDurationAtLastAsk, m_totalDurationAtLastAsk);
            take(kSentToRatingsDestination, m_sentToRatingsDestination);
        }
    }
    m_defaultsLoaded = true;
}

bool PWReviewRequestManager::runReviewRequestSequence()
{
    if (!m_defaultsLoaded || !m_everAskAgain || !m_askAgain || !m_services.usage)
        return false;
    const UsageFigures usage = m_services.usage();
    bool ask = false;
    if (m_askCount == 0) {
        // With the starting threshold of 1800, figures of 1801 s since launch, 21601 s in this
        // version and session 3 pass; exactly 1800 s since launch does not.
        ask = usage.activeTimeInSecondsSinceLaunch > m_currentSessionDurationThreshold
            && usage.totalActiveTimeInSecondsForThisVersion >= kFirstAskVersionTotal
            && usage.sessionNumber > kFirstAskSessionsAfter;
    } else {
        // After an ask in session 3 at a total of 22000 s, the next needs session 5 or later and a
        // total of at least 36401 s. Within the session of the last ask the gap is 0, so coming
        // back to the application does not ask again.
        ask = usage.sessionNumber - m_sessionNumberAtLastAsk >= kLaterAskSessionGap
            && usage.totalActiveTimeInSecondsForThisVersion - m_totalDurationAtLastAsk >= kLaterAskDurationGap
            && usage.activeTimeInSecondsSinceLaunch > m_currentSessionDurationThreshold;
    }
    // The result is returned before anything is on screen. The timer is tied to this object, so it
    // does not fire into a destroyed manager.
    if (ask)
        QTimer::singleShot(kPresentDelayMs, this, &PWReviewRequestManager::presentStarsSheet);
    return ask;
}

void PWReviewRequestManager::presentStarsSheet()
{
    // Without a main window the request is dropped before any counter changes, so it does not
    // count as an ask.
    QWidget* mainWindow = m_services.mainWindow ? m_services.mainWindow() : nullptr;
    if (!mainWindow)
        return;
    // The stars view is a child of its sheet and goes with it. If both are still there they are
    // used again after a reset; otherwise the whole set is built anew.
    if (m_StarsSheet && m_StarRatingsView)
        m_StarRatingsView->reset();
    else
        loadRatingsUI();
    m_StarRatingsView->setDelegate(this);
    setStarRatingPromptMsg();

    const UsageFigures usage = m_services.usage ? m_services.usage() : UsageFigures();
    // The figures are noted as the sheet opens, in memory only; the handler of the final answer
    // stores them. A later ask is measured from here.
    m_sessionNumberAtLastAsk = usage.sessionNumber;
    m_totalDurationAtLastAsk = usage.totalActiveTimeInSecondsForThisVersion;
    ++m_askCount;
    showSheet(m_StarsSheet);
}

// Builds a sheet without a parent, which showSheet supplies when it is needed. Adding message and
// extra to the layout makes the sheet their owner, so callers pass fresh widgets and do not delete
// them. The order of buttons matters, as the last becomes the default.
QDialog* PWReviewRequestManager::makeSheet(const QString& title, QLabel* message, QWidget* extra,
                                           const std::vector<std::pair<QString, void (PWReviewRequestManager::*)()>>& buttons,
                                           void (PWReviewRequestManager::*onEscape)())
{
    auto* sheet = new QDialog(nullptr, Qt::Sheet);
    sheet->setWindowTitle(title);
    auto* layout = new QVBoxLayout(sheet);
    if (extra)
        layout->addWidget(extra, 0, Qt::AlignHCenter);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    layout->addWidget(message);
    auto* box = new QDialogButtonBox(sheet);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // A button with the action role does not close the dialog by itself, which is why the
        // answer handlers call endSheet.
        QPushButton* button = box->addButton(buttons[i].first, QDialogButtonBox::ActionRole);
        // The last button is the one Return presses.
        button->setDefault(i + 1 == buttons.size());
        connect(button, &QPushButton::clicked, this, buttons[i].second);
    }
    layout->addWidget(box);
    // Escape and the window's close button give the sheet's least committal answer.
    connect(sheet, &QDialog::rejected, this, onEscape);
    // Holds the sheet at its size hint: the user cannot resize it, and it follows a longer or
    // shorter message.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return sheet;
}

// Makes all four sheets even if only one is missing, so callers have to read the member pointers
// again afterwards.
void PWReviewRequestManager::loadRatingsUI()
{
    const QString title = tr("Rate Pagewick");
    // Sheets a closed window left behind are replaced; later, since one of them may be the
    // sender of the answer that got here.
    for (QDialog* sheet : {m_StarsSheet.data(), m_StarsCrossClickedSheet.data(), m_StarsFeedbackSheet.data(),
                           m_RatingsRequestSheet.data()}) {
        if (sheet) {
            sheet->hide();
            sheet->deleteLater();
        }
    }

    auto* stars = new PWStarRatingsView;
    stars->setMinimumSize(stars->sizeHint());
    m_StarRatingsView = stars;
    m_StarsTextMsg = new QLabel;
    m_StarsSheet = makeSheet(title, m_StarsTextMsg, stars, {{tr("Close"), &PWReviewRequestManager::dismissStarsSheet}},
                             &PWReviewRequestManager::dismissStarsSheet);
    m_StarsCrossClickedSheet = makeSheet(
        title, new QLabel(tr("Would you like us to ask you again later?")), nullptr,
        {{tr("No Thanks"), &PWReviewRequestManager::noThanksCloseStarsCrossClickedSheet},
         {tr("Remind Me Later"), &PWReviewRequestManager::remindMeLaterCloseStarsCrossClickedSheet}},
        &PWReviewRequestManager::remindMeLaterCloseStarsCrossClickedSheet);
    m_StarsFeedbackSheet = makeSheet(
        title, new QLabel(tr("Thank you for your rating. We will keep working to make Pagewick better for you.")),
        nullptr, {{tr("Close"), &PWReviewRequestManager::closeStarsFeedbackSheet}},
        &PWReviewRequestManager::closeStarsFeedbackSheet);
    m_RatingsRequestTargetSiteMsg = new QLabel;
    m_RatingsRequestSheet = makeSheet(
        title, m_RatingsRequestTargetSiteMsg, nullptr,
        {{tr("No Thanks"), &PWReviewRequestManager::noThanksCloseRatingRequestSheet},
         {tr("Remind Me Later"), &PWReviewRequestManager::remindMeLaterCloseRatingRequestSheet},
         {tr("Rate"), &PWReviewRequestManager::closeRatingRequestSheetAndRate}},
        &PWReviewRequestManager::remindMeLaterCloseRatingRequestSheet);
}

bool PWReviewRequestManager::showSheet(QDialog* sheet)
{
    QWidget* mainWindow = m_services.mainWindow ? m_services.mainWindow() : nullptr;
    if (!mainWindow || !sheet)
        return false;
    // The flags are passed again because setParent with a parent alone clears the window flags,
    // and the sheet would be embedded in the main window as a plain child.
    if (sheet->parentWidget() != mainWindow)
        sheet->setParent(mainWindow, sheet->windowFlags());
    sheet->setWindowModality(Qt::WindowModal);
    // Returns at once; the answer arrives later through the handlers that makeSheet connected.
    sheet->open();
    return true;
}

void PWReviewRequestManager::endSheet(QDialog* sheet)
{
    // After Escape the dialog is already hidden when rejected is emitted, so a handler started
    // that way finds nothing left to close here.
    if (!sheet || !sheet->isVisible())
        return;
    // Hidden without answering a second time through the rejected signal.
    const QSignalBlocker blocker(sheet);
    sheet->done(QDialog::Accepted);
}

void PWReviewRequestManager::setStarRatingPromptMsg()
{
    if (!m_StarsTextMsg || !m_StarRatingsView)
        return;
    QString prompt;
    switch (m_StarRatingsView->numSelectedStars()) {
    case 1: prompt = tr("Unsatisfactory - I struggle using it"); break;
    case 2: prompt = tr("Poor - I dislike using it"); break;
    case 3: prompt = tr("OK - I don't mind using it"); break;
    case 4: prompt = tr("Good - I like using it"); break;
    case 5: prompt = tr("Great - I love using it!"); break;
    default: prompt = tr("Please click a star"); break;
    }
    m_StarsTextMsg->setText(prompt);
}

void PWReviewRequestManager::selectionDidChangeForStarRatingsView(PWStarRatingsView&)
{
    setStarRatingPromptMsg();
}

void PWReviewRequestManager::selectionDidLatchForStarRatingsView(PWStarRatingsView& view)
{
    // didEndStarsSheet goes by this copy rather than by the view, which loadRatingsUI may replace
    // on the way.
    m_NumSelectedStars = view.numSelectedStars();
    endSheet(m_StarsSheet);
    didEndStarsSheet();
}

void PWReviewRequestManager::didEndStarsSheet()
{
    if (m_NumSelectedStars == 5) {
        // The sheet may have gone with a closed window. Its message label is a child of it, so
        // once the sheet exists the label does too.
        if (!m_RatingsRequestSheet)
            loadRatingsUI();
        m_RatingsRequestTargetSiteMsg->setText(tr("Please would you leave us a rating on the review site?"));
        showSheet(m_RatingsRequestSheet);
    } else if (m_NumSelectedStars >= 1 && m_NumSelectedStars <= 4) {
        if (!m_StarsFeedbackSheet)
            loadRatingsUI();
        showSheet(m_StarsFeedbackSheet);
    }
}

// Serves the Close button and Escape alike. Nothing is stored yet; that waits for the answer on
// the sheet opened here.
void PWReviewRequestManager::dismissStarsSheet()
{
    m_NumSelectedStars = 0;
    endSheet(m_StarsSheet);
    if (!m_StarsCrossClickedSheet)
        loadRatingsUI();
    showSheet(m_StarsCrossClickedSheet);
}

// The one answer that ends requests for good: m_everAskAgain is stored at the top level, so it
// holds for later versions too.
void PWReviewRequestManager::noThanksCloseStarsCrossClickedSheet()
{
    endSheet(m_StarsCrossClickedSheet);
    m_everAskAgain = false;
    m_askAgain = false;
    m_sentToRatingsDestination = false;
    writeDefaults();
}

// m_askAgain stays on, so the next request follows the later-ask gaps, counted from what
// presentStarsSheet noted.
void PWReviewRequestManager::remindMeLaterCloseStarsCrossClickedSheet()
{
    endSheet(m_StarsCrossClickedSheet);
    m_everAskAgain = true;
    m_askAgain = true;
    m_sentToRatingsDestination = false;
    writeDefaults();
}

// Turning m_askAgain off ends the requests for this version only, since it is stored in the
// version's record and a new version starts with it on.
void PWReviewRequestManager::closeStarsFeedbackSheet()
{
    endSheet(m_StarsFeedbackSheet);
    m_everAskAgain = true;
    m_askAgain = false;
    m_sentToRatingsDestination = false;
    writeDefaults();
}

// Ends the requests for this version just as No Thanks on the same sheet does; in the store only
// m_sentToRatingsDestination tells the two answers apart.
void PWReviewRequestManager::closeRatingRequestSheetAndRate()
{
    endSheet(m_RatingsRequestSheet);
    if (m_services.dispatchURLWithTag)
        m_services.dispatchURLWithTag(kRatingSiteTag);
    m_everAskAgain = true;
    m_askAgain = false;
    m_sentToRatingsDestination = true;
    writeDefaults();
}

void PWReviewRequestManager::noThanksCloseRatingRequestSheet()
{
    endSheet(m_RatingsRequestSheet);
    m_everAskAgain = true;
    m_askAgain = false;
    m_sentToRatingsDestination = false;
    writeDefaults();
}

// Also the answer to Escape on this sheet, and stored like the other Remind Me Later.
void PWReviewRequestManager::remindMeLaterCloseRatingRequestSheet()
{
    endSheet(m_RatingsRequestSheet);
    m_everAskAgain = true;
    m_askAgain = true;
    m_sentToRatingsDestination = false;
    writeDefaults();
}

// Relies on loadDefaults, which sets the version key and gathers the other versions' records. This
// version's record is replaced as a whole, so a field left out of the list below would vanish from
// the store.
void PWReviewRequestManager::writeDefaults()
{
    m_mutableReviewMetrics[kCanEverAskAgain] = m_everAskAgain;
    m_mutableReviewMetrics[kCurrentSessionDurationThreshold] = m_currentSessionDurationThreshold;
    m_mutableReviewMetrics[m_versionKey] = PropertyValue::Dictionary{
        {kSessionNoAtLastAsk, m_sessionNumberAtLastAsk},
        {kTotalDurationAtLastAsk, m_totalDurationAtLastAsk},
        {kAskCount, m_askCount},
        {kCanAskAgain, m_askAgain},
        {kSentToRatingsDestination, m_sentToRatingsDestination},
    };
    m_defaults.setReviewMetrics(m_mutableReviewMetrics);
}

} // namespace Q7_NS
