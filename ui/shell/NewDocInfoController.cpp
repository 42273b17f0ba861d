/*
 * Builds and runs the modal New Document sheet: its controls, the way they affect each other, and
 * the conversion of what was entered into settings in millimetres. The controls themselves hold
 * the entries, and margins and gutter stay in the working unit fixed at construction until a
 * getter converts them. A change of paper or orientation goes through setPaper(), which rewrites
 * the size text and puts the four margins back to the unit's defaults. create() first commits the
 * number fields, then has the resulting settings checked, and accepts the sheet only when both
 * steps pass.
 */
#include "ui/shell/NewDocInfoController.h"

#include "ui/widgets/PWNumberField.h"
#include "ui/widgets/PWStepper.h"
#include "ui/widgets/UnitTables.h"

#include "application/q7_user_defaults_store_if.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace Q7_NS {

namespace {

// The constructor reads this key and toggleOptions() writes it; changing the text would lose the
// choice users have already stored.
constexpr const char* kShowMoreOptionsKey = "ShowMoreNewDocOptions";
// The margins the sheet accepts, in millimetres; the gutter shares the range.
constexpr float kMaxMarginMillimetres = 500.0f;

/// Per unit: the margin and gutter a new document starts with, in the unit.
constexpr std::array<double, kUnitCount> kDefaultMargin = {18.0, 0.75, 0.8, 54.0, 4.5};
// Indexed by unit like the margins. The entries are separate round values, not conversions of one
// length: 18 mm stands beside 54 pt, which is 19.05 mm. Only points and picas agree, 14 pt being
// 14/12 pc.
constexpr std::array<double, kUnitCount> kDefaultGutter = {5.0, 0.25, 0.2, 14.0, 14.0 / 12.0};

/// The papers offered, the first being the one a new document starts on.
constexpr std::array kPapers = {QPageSize::A4,     QPageSize::A3,    QPageSize::A5,    QPageSize::B5,
                                QPageSize::Letter, QPageSize::Legal, QPageSize::Tabloid, QPageSize::Executive};

// Formats width before height, with decimals to suit the unit: A4 upright in millimetres gives
// "210.00 mm x 297.00 mm". The caller swaps the sides for landscape beforehand.
QString paperSizeText(QSizeF millimetres, unsigned units)
{
    // From millimetres, not the whole points QPageSize rounds to, so that A4 reads 210 x 297.
    const double width = millimetresToUnits(millimetres.width(), units);
    const double height = millimetresToUnits(millimetres.height(), units);
    switch (units) {
    case kUnitsInches:
    case kUnitsDecimalInches:
        return QString::asprintf("%.3f\" x %.3f\"", width, height);
    case kUnitsPoints:
        return QString::asprintf("%.1f pt x %.1f pt", width, height);
    case kUnitsPicas:
        return QString::asprintf("%.1f pc x %.1f pc", width, height);
    default:
        return QString::asprintf("%.2f mm x %.2f mm", width, height);
    }
}

/// A whole-number field whose arrows step by one within its bounds.
PWNumberField* countField(int minimum, int maximum, QWidget* parent)
{
    auto* field = new PWNumberField(parent);
    PWNumberFormatter format;
    format.setMinimum(minimum);
    format.setMaximum(maximum);
    format.setLenient(true);
    field->setFormatter(format);
    field->setHasStepper(true);
    // Both count fields start at their minimum of 1, so a new sheet has one page and one column,
    // and with one column the gutter stays disabled.
    field->setIntValue(minimum);
    QObject::connect(field, &PWNumberField::stepRequested, field, [field] {
        int value = field->intValue();
        setStepperIntValue(value, *field, field->stepper());
    });
    return field;
}

/// A length field in the units whose arrows step by the unit's step, kept within 0 to 500 mm.
PWNumberField* lengthField(unsigned units, QWidget* parent)
{
    auto* field = new PWNumberField(parent);
    PWNumberFormatter format;
    // The upper bound comes before the lower, and both are in millimetres whatever unit the field
    // shows.
    setupUnitNumberFormatter(format, units, kMaxMarginMillimetres, 0.0f);
    field->setFormatter(format);
    field->setHasStepper(true);
    QObject::connect(field, &PWNumberField::stepRequested, field, [field, units] {
        field->setFloatValue(stepUnitValue(field->formatter(), field->stepper(), units,
                                           static_cast<float>(field->floatValue())));
    });
    return field;
}

/// The field's typed text taken as its value, as Return would; false when the text is no number.
bool commitField(PWNumberField& field)
{
    // Tested before the commit, so that a text that is no number leaves the field as it was typed
    // and the caller can point the user to it.
    if (!field.formatter().numberFromString(field.stringValue()))
        return false;
    // create() can run while a field is still being edited, and the getters read the field's
    // value, not its text. Emitting the line edit's own signal runs the handlers that normally
    // finish an edit.
    emit field.lineEdit().editingFinished();
    return true;
}

} // namespace

// Fills the controls and sets their starting state before connecting any signal, so no handler
// runs on a half-built sheet. The store is kept by reference and must outlive the sheet. The unit
// index is used directly on the default tables and so has to stay below kUnitCount.
NewDocInfoController::NewDocInfoController(UserDefaultsStore_IF& defaults, int workingUnits, QWidget* parent)
    : QDialog(parent), m_Defaults(defaults), m_CurrentUnits(checkedUnitIndex(static_cast<unsigned>(workingUnits)))
{
    setWindowTitle(tr("New Document"));
    setModal(true);

    m_PaperControl = new QComboBox(this);
    for (QPageSize::PageSizeId id : kPapers)
        m_PaperControl->addItem(QPageSize::name(id), static_cast<int>(id));
    m_OrientationControl = new QComboBox(this);
    // The order matters: isLandscape() and setPaper() take index 1 to be landscape.
    m_OrientationControl->addItems({tr("Portrait"), tr("Landscape")});
    m_PageNameText = new QLabel(this);
    m_PageSizeText = new QLabel(this);
    m_PageCountControl = countField(1, static_cast<int>(kMaxNewDocumentPages), this);
    m_FacingPagesControl = new QCheckBox(tr("Facing pages"), this);

    m_LeftMarginLabel = new QLabel(this);
    m_RightMarginLabel = new QLabel(this);
    m_LeftMarginText = lengthField(m_CurrentUnits, this);
    m_RightMarginText = lengthField(m_CurrentUnits, this);
    m_TopMarginText = lengthField(m_CurrentUnits, this);
    m_BottomMarginText = lengthField(m_CurrentUnits, this);

    m_MoreOptionsButton = new QPushButton(this);
    m_MoreOptionsContainer = new QWidget(this);
    m_CreateTextContainersControl = new QCheckBox(tr("Create text boxes"), m_MoreOptionsContainer);
    m_LinkTextContainersControl = new QCheckBox(tr("Link text boxes"), m_MoreOptionsContainer);
    m_ColumnsLabel = new QLabel(tr("Columns"), m_MoreOptionsContainer);
    m_ColumnsText = countField(1, static_cast<int>(kMaxTextColumns), m_MoreOptionsContainer);
    m_GutterLabel = new QLabel(tr("Gutter"), m_MoreOptionsContainer);
    m_GutterText = lengthField(m_CurrentUnits, m_MoreOptionsContainer);

    m_CreateButton = new QPushButton(tr("Create"), this);
    m_CreateButton->setDefault(true);
    auto* cancelButton = new QPushButton(tr("Cancel"), this);

    auto* paper = new QFormLayout;
    paper->addRow(tr("Paper"), m_PaperControl);
    paper->addRow(tr("Orientation"), m_OrientationControl);
    paper->addRow(QString(), m_PageNameText);
    paper->addRow(QString(), m_PageSizeText);
    paper->addRow(tr("Pages"), m_PageCountControl);
    paper->addRow(QString(), m_FacingPagesControl);
    paper->addRow(tr("Top"), m_TopMarginText);
    paper->addRow(tr("Bottom"), m_BottomMarginText);
    paper->addRow(m_LeftMarginLabel, m_LeftMarginText);
    paper->addRow(m_RightMarginLabel, m_RightMarginText);
    auto* options = new QFormLayout(m_MoreOptionsContainer);
    options->addRow(QString(), m_CreateTextContainersControl);
    options->addRow(QString(), m_LinkTextContainersControl);
    options->addRow(m_ColumnsLabel, m_ColumnsText);
    options->addRow(m_GutterLabel, m_GutterText);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_MoreOptionsButton);
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(m_CreateButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(paper);
    layout->addWidget(m_MoreOptionsContainer);
    layout->addLayout(buttons);
    // Ties the sheet to its size hint, so it shrinks or grows by itself when the further options
    // are hidden or shown, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_LinkTextContainersControl->setChecked(true);
    // The gutter gets its default only here; resetMargins() leaves it alone, so a gutter already
    // entered survives a change of paper.
    m_GutterText->setFloatValue(kDefaultGutter[m_CurrentUnits]);
    // Matches the unchecked "Create text boxes" box; its toggled signal is not connected yet and
    // would not fire for the starting state anyway.
    enableTextContainerControls(false);
    changeSpreadEditing();
    m_MoreOptionsButton->setText(tr("Fewer Options"));
    // m_IsFullSize starts out true and the container visible, so only a stored "hidden" needs any
    // work.
    if (!m_Defaults.boolForKey(kShowMoreOptionsKey)) {
        m_IsFullSize = false;
        m_MoreOptionsContainer->hide();
        m_MoreOptionsButton->setText(tr("More Options"));
    }
    // Both combo boxes select their first entry when filled, so this shows A4 in portrait.
    showPaper();
    resetMargins();

    auto paperChanged = [this] { setPaper(paperId(), isLandscape()); };
    connect(m_PaperControl, &QComboBox::currentIndexChanged, this, paperChanged);
    connect(m_OrientationControl, &QComboBox::currentIndexChanged, this, paperChanged);
    connect(m_FacingPagesControl, &QCheckBox::toggled, this, [this] { changeSpreadEditing(); });
    connect(m_CreateTextContainersControl, &QCheckBox::toggled, this, [this](bool on) { enableTextContainerControls(on); });
    // The gutter only means something between columns.
    auto columnsChanged = [this] { enableTextContainerControls(m_CreateTextContainersControl->isChecked()); };
    connect(m_ColumnsText, &PWNumberField::valueCommitted, this, columnsChanged);
    // After the field's own step, connected first.
    connect(m_ColumnsText, &PWNumberField::stepRequested, this, columnsChanged);
    connect(m_MoreOptionsButton, &QPushButton::clicked, this, [this] { toggleOptions(); });
    connect(m_CreateButton, &QPushButton::clicked, this, [this] { create(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

NewDocInfoController::~NewDocInfoController() = default;

int NewDocInfoController::numPages() const
{
    return m_PageCountControl->intValue();
}

bool NewDocInfoController::facingPages() const
{
    return m_FacingPagesControl->isChecked();
}

bool NewDocInfoController::createTextContainers() const
{
    return m_CreateTextContainersControl->isChecked();
}

// Reports what the controls hold even when they are disabled: link and columns count only if
// createTextContainers() is true, and the gutter only with more than one column.
void NewDocInfoController::getTextContainerInfo(bool& link, int& columns, double& gutterMillimetres) const
{
    link = m_LinkTextContainersControl->isChecked();
    columns = m_ColumnsText->intValue();
    gutterMillimetres = toMillimetres(m_GutterText->floatValue());
}

// Every length leaves the sheet through here; 0.75 in inches becomes 19.05 mm.
double NewDocInfoController::toMillimetres(double value) const
{
    return unitsToMillimetres(value, m_CurrentUnits);
}

// With facing pages this is the inside margin: only the label changes, not the field.
double NewDocInfoController::leftMarginInMM() const
{
    return toMillimetres(m_LeftMarginText->floatValue());
}

double NewDocInfoController::rightMarginInMM() const
{
    return toMillimetres(m_RightMarginText->floatValue());
}

double NewDocInfoController::topMarginInMM() const
{
    return toMillimetres(m_TopMarginText->floatValue());
}

double NewDocInfoController::bottomMarginInMM() const
{
    return toMillimetres(m_BottomMarginText->floatValue());
}

// The id is stored as the entry's data, since the position in the list says nothing about it. It
// does not reflect the orientation; settings() and showPaper() turn the size themselves.
QPageSize::PageSizeId NewDocInfoController::paperId() const
{
    return static_cast<QPageSize::PageSizeId>(m_PaperControl->currentData().toInt());
}

bool NewDocInfoController::isLandscape() const
{
    return m_OrientationControl->currentIndex() == 1;
}

NewDocumentSettings NewDocInfoController::settings() const
{
    NewDocumentSettings settings;
    // The layout swaps the sides for landscape, so A4 comes out as 297 x 210 mm. Its own margins
    // are left at zero, as the sheet's margins travel separately.
    const QPageLayout page(QPageSize(paperId()), isLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                           QMarginsF());
    const QRectF paper = page.fullRect(QPageLayout::Millimeter);
    settings.pageWidth = paper.width();
    settings.pageHeight = paper.height();
    settings.paperName = QPageSize::name(paperId()).toStdString();
    settings.pageCount = numPages();
    settings.facingPages = facingPages();
    settings.topMargin = topMarginInMM();
    settings.bottomMargin = bottomMarginInMM();
    settings.leftMargin = leftMarginInMM();
    settings.rightMargin = rightMarginInMM();
    settings.createTextContainers = createTextContainers();
    int columns = 1;
    bool link = true;
    double gutter = 0.0;
    getTextContainerInfo(link, columns, gutter);
    settings.linkTextContainers = link;
    settings.columns = columns;
    settings.gutter = gutter;
    return settings;
}

void NewDocInfoController::setPaper(QPageSize::PageSizeId id, bool landscape)
{
    // Setting an index below would emit currentIndexChanged and enter this method again while only
    // one of the two controls is up to date. The blockers last until the method returns.
    const QSignalBlocker paperBlocker(m_PaperControl);
    const QSignalBlocker orientationBlocker(m_OrientationControl);
    const int index = m_PaperControl->findData(static_cast<int>(id));
    // A paper that is not offered is appended and stays in the list, so a second call with the
    // same id finds it. The first such paper lands at index 8, after the eight of kPapers.
    if (index < 0) {
        m_PaperControl->addItem(QPageSize::name(id), static_cast<int>(id));
        m_PaperControl->setCurrentIndex(m_PaperControl->count() - 1);
    } else {
        m_PaperControl->setCurrentIndex(index);
    }
    m_OrientationControl->setCurrentIndex(landscape ? 1 : 0);
    showPaper();
    resetMargins();
}

void NewDocInfoController::showPaper()
{
    const QString name = QPageSize::name(paperId());
    m_PageNameText->setText(name.isEmpty() ? tr("Custom Paper Size") : name);
    QSizeF millimetres = QPageSize(paperId()).size(QPageSize::Millimeter);
    if (isLandscape())
        millimetres.transpose();
    m_PageSizeText->setText(paperSizeText(millimetres, m_CurrentUnits));
}

// Overwrites margins the user typed, also when only the orientation changed.
void NewDocInfoController::resetMargins()
{
    for (PWNumberField* field : {m_LeftMarginText, m_RightMarginText, m_TopMarginText, m_BottomMarginText})
        field->setFloatValue(kDefaultMargin[m_CurrentUnits]);
}

void NewDocInfoController::enableTextContainerControls(bool enable)
{
    // The list type is spelled out because the three pointers have different types, from which no
    // common one can be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{m_LinkTextContainersControl, m_ColumnsLabel, m_ColumnsText})
        control->setEnabled(enable);
    // Needs both text boxes and several columns: 1 column disables the gutter, 3 enable it. This
    // is why a change of the column count calls this method again with the checkbox's current
    // state.
    const bool gutter = enable && m_ColumnsText->intValue() != 1;
    m_GutterLabel->setEnabled(gutter);
    m_GutterText->setEnabled(gutter);
}

void NewDocInfoController::changeSpreadEditing()
{
    const bool facing = facingPages();
    m_LeftMarginLabel->setText(facing ? tr("Inside") : tr("Left"));
    m_RightMarginLabel->setText(facing ? tr("Outside") : tr("Right"));
}

void NewDocInfoController::toggleOptions()
{
    m_IsFullSize = !m_IsFullSize;
    m_MoreOptionsContainer->setVisible(m_IsFullSize);
    m_MoreOptionsButton->setText(m_IsFullSize ? tr("Fewer Options") : tr("More Options"));
    // Stored on each toggle, so the choice is remembered even if the sheet is then cancelled.
    m_Defaults.setObject(kShowMoreOptionsKey, PropertyValue(m_IsFullSize));
    m_Defaults.synchronize();
}

void NewDocInfoController::create()
{
    // Commits in this order and stops at the first bad text; fields before it stay committed. This
    // has to come before settings() is called, which reads only committed values.
    for (PWNumberField* field : {m_PageCountControl, m_LeftMarginText, m_RightMarginText, m_TopMarginText,
                                 m_BottomMarginText, m_ColumnsText, m_GutterText}) {
        if (!commitField(*field)) {
            // A text that is no number is not quietly replaced by the old value.
            QApplication::beep();
            field->lineEdit().setFocus();
            return;
        }
    }
    // Each field's own range cannot judge the combination: left and right margins of 150 mm are
    // both within 500 mm, yet together exceed the 210 mm width of A4. An empty result means no
    // objection. No field gets the focus, as the refusal may concern several.
    if (!checkNewDocumentSettings(settings()).empty()) {
        QApplication::beep();
        return;
    }
    accept();
}

} // namespace Q7_NS
