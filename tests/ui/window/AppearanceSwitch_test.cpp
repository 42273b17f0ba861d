// Every text of the program's windows stands out from what is drawn behind it, in the light
// and the dark appearance, whichever of the two the windows were made in, and after a switch
// each way while they are open: the document window with its bars, the inspector with each of
// its palettes, the start-up windows, the dialogs, the panels and a popover.

#include "ui/palettes/PaletteController.h"
#include "ui/palettes/PaletteManager.h"
#include "ui/palettes/PaletteView.h"
#include "ui/palettes/QCHUDSpreadGallery.h"
#include "ui/palettes/QCInspectorController.h"
#include "ui/shell/DesktopModalAlert.h"
#include "ui/shell/NewDocInfoController.h"
#include "ui/shell/PWViewOptionsController.h"
#include "ui/shell/PreferencesWindowController.h"
#include "ui/shell/TaskChooserController.h"
#include "ui/shell/WelcomePanelController.h"
#include "ui/widgets/PWAlertPopoverViewController.h"
#include "ui/widgets/PW_UIColourManager.h"
#include "ui/widgets/QCPopover.h"
#include "ui/window/DocViewHolder.h"
#include "ui/window/DocWindowController.h"
#include "ui/window/HyperlinkPopover.h"
#include "ui/window/PrintDialog.h"
#include "ui/window/SpellingPanel.h"

#include "application/memory_defaults_store.h"
#include "application/q7_application_manager.h"
#include "application/q7_user_defaults.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/render/q7_screen_resolution.h"
#include "support/fake_screen_resolution.h"
#include "support/qt_test_application.h"
#include "support/text_contrast.h"

#include <QFile>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace Q7_NS;

namespace {

using Look = PW_UIColourManager::Appearance;

/// Text against its ground: the web's accessibility guidelines ask 4.5 of text; a disabled or
/// faded control recedes on purpose, but is still to be seen.
constexpr double kTextContrast = 4.5;
constexpr double kRecedingContrast = 1.5;
/// The tool of the document window: a drawing tool shows the tool-lock panel and the tool's hints.
constexpr int kLineTool = 10;

const char* nameOf(Look look) { return look == Look::Dark ? "dark" : "light"; }

QString partOf(const QWidget& widget)
{
    for (const QWidget* up = &widget; up != nullptr; up = up->parentWidget()) {
        if (const auto* pane = qobject_cast<const PaletteView*>(up))
            return pane->title();
        if (!up->objectName().isEmpty())
            return up->objectName();
    }
    return QString::fromUtf8(widget.window()->metaObject()->className());
}

/// A text of the welcome picture and the box its letters take.
struct PictureText {
    QString text;
    QRect box;
};

/// The texts of the welcome picture where its drawing puts them (its dark drawing keeps the
/// places of the light one, as the panel's hot areas do).
std::vector<PictureText> welcomePictureTexts()
{
    QFile file(QStringLiteral(":/pagewick/images/welcome_base_pwq.svg"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<PictureText> texts;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("text"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const double x = attributes.value(QLatin1String("x")).toDouble();
        const double baseline = attributes.value(QLatin1String("y")).toDouble();
        QFont font(QStringLiteral("sans-serif"));
        font.setPixelSize(attributes.value(QLatin1String("font-size")).toInt());
        const QString text = xml.readElementText();
        const QFontMetricsF metrics(font);
        const double width = metrics.horizontalAdvance(text);
        const QRectF box(x - width / 2.0, baseline - metrics.ascent(), width, metrics.height());
        texts.push_back({text, box.toAlignedRect()});
    }
    EXPECT_GE(texts.size(), 5U);
    return texts;
}

/// The texts of the picture as the panel draws it whose letters do not stand out from the
/// commonest colour of their box, the ground they are drawn on.
std::vector<QString> illegiblePictureTexts(WelcomeInfoView& view)
{
    const QImage drawn = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<QString> lines;
    for (const PictureText& text : welcomePictureTexts()) {
        const QRect box = text.box.intersected(drawn.rect());
        std::map<QRgb, int> counts;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                ++counts[drawn.pixel(x, y)];
        const QColor ground(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                return a.second < b.second;
                            })->first);
        double best = 1.0;
        QColor ink = ground;
        for (const auto& [pixel, count] : counts) {
            if (const double ratio = pw_test::contrastRatio(QColor(pixel), ground); ratio > best) {
                best = ratio;
                ink = QColor(pixel);
            }
        }
        if (best < kTextContrast)
            lines.push_back(QStringLiteral("welcome picture: \"%1\" %2 on %3, contrast %4")
                                .arg(text.text, ink.name(), ground.name())
                                .arg(best, 0, 'f', 2));
    }
    return lines;
}

/// Every window and panel of the program, made in the appearance of the moment and left open.
struct ProgramWindows {
    ProgramWindows()
    {
        manager->adoptEngineRegistries();
        UserDefaultsEnvironment environment;
        environment.shortVersion = "3.0.1";
        registerUserDefaults(store, environment);
        defaults = std::make_unique<PWUserDefaultsManager>(store, environment.shortVersion);

        window = std::make_unique<DocWindowController>(std::make_unique<Document>(210.0, 297.0, 3, 1, false),
                                                       QStringLiteral("appearance.pwd"));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(1000, 700);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        if (manager->getCurrentPC() == nullptr)
            manager->activatePC(*window->getDocPresentationContext());
        window->getDocPresentationContext()->setTool(kLineTool);

        inspector = std::make_unique<QCInspectorController>();
        chooser = std::make_unique<TaskChooserController>(*defaults, TaskChooserController::DocumentOpener{});
        welcome = std::make_unique<WelcomePanelController>(*defaults, nullptr);
        preferences = std::make_unique<PreferencesWindowController>(*defaults, store);
        viewOptions = std::make_unique<PWViewOptionsController>(*defaults);
        newDocument = std::make_unique<NewDocInfoController>(store, 0);
        alert = DesktopModalAlert::makeBox(QStringLiteral("The document could not be opened"),
                                           QStringLiteral("It is damaged beyond repair."), {"OK", "Cancel"});
        print = std::make_unique<PrintDialog>(PrinterList{}, 3, QStringLiteral("/tmp/appearance.pdf"));
        linkEditor = std::make_unique<PWHyperlinkPopoverViewController>(window->getDocPresentationContext(), nullptr);
        spelling().updateWithMisspelledWord("recieve", {"receive", "relieve"});
        for (QWidget* shown : dialogs())
            shown->show();
        QCHUDSpreadGallerySingleton::sharedInstance().toggleVisible();
        QCoreApplication::processEvents();
    }

    ~ProgramWindows()
    {
        setToolLock(false);
        spelling().hide();
        if (QCHUDSpreadGallerySingleton::sharedInstance().isVisible())
            QCHUDSpreadGallerySingleton::sharedInstance().toggleVisible();
        window->close();
    }

    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    static SpellingPanel& spelling() { return DesktopSpelling::instance().panel(); }

    std::vector<QWidget*> dialogs()
    {
        return {inspector.get(), chooser.get(), welcome.get(),  preferences.get(), viewOptions.get(), newDocument.get(),
                alert.get(),     print.get(),   linkEditor.get(), &spelling()};
    }

    /// Caps Lock, as a key press carries it to the document's view.
    void setToolLock(bool on)
    {
        DocViewHolder* view = window->findChild<DocViewHolder*>();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier, 0, 0, on ? 0x2 : 0);
        QCoreApplication::sendEvent(view, &key);
        DocViewHolder::noteNativeModifiers(0);
    }

    /// One line for each text that does not stand out, in every window as it stands; `measured`
    /// counts the texts measured in each part.
    std::vector<QString> illegibleTexts(std::map<QString, int>& measured)
    {
        std::vector<QString> lines;
        const auto check = [&](QWidget& root, const QString& part) {
            int count = 0;
            for (const QString& line : pw_test::illegibleTexts(root, kTextContrast, kRecedingContrast, partOf, &count))
                lines.push_back(line);
            measured[part] += count;
        };
        for (const bool locked : {false, true}) {
            setToolLock(locked);
            QCoreApplication::processEvents();
            check(*window, QStringLiteral("document window"));
        }
        // The palettes one at a time: open together they reach past the screen's edge.
        for (const auto& controller : inspector->paletteManager().paletteControllers()) {
            inspector->closeAll();
            controller->paletteView().expand();
            QCoreApplication::processEvents();
            check(*inspector, controller->paletteView().title());
        }
        inspector->openAll();
        for (QWidget* dialog : dialogs())
            if (dialog != inspector.get())
                check(*dialog, QString::fromUtf8(dialog->metaObject()->className()));
        if (QWidget* gallery = QCHUDSpreadGallerySingleton::sharedInstance().window())
            check(*gallery, QStringLiteral("gallery"));
        for (const QString& line : illegiblePictureTexts(*welcome->welcomeInfoView()))
            lines.push_back(line);
        // A popover closes as soon as anything else is clicked: it is made in the appearance
        // the program has when it opens.
        QPointer<QCPopover> popover = new QCPopover;
        auto* message = new PWAlertPopoverViewController;
        message->setUserMsg(QStringLiteral("The link leads to a page that is not in the document."));
        popover->setContentWidget(message);
        popover->showRelativeToRect(QRect(40, 40, 10, 10), window.get(), PopoverEdge::Bottom);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(popover.data()));
        check(*popover, QStringLiteral("popover"));
        popover->close();
        return lines;
    }

    ScreenResolutionSeam::Scoped screen{
        std::make_shared<pw_test::FakeScreenResolutionService>(ScreenMeasurement{400, 100, 96})};
    std::shared_ptr<ApplicationManagerImpl> manager = std::make_shared<ApplicationManagerImpl>();
    ApplicationManagerSeam::Scoped installed{manager};
    test::MemoryDefaultsStore store;
    std::unique_ptr<PWUserDefaultsManager> defaults;
    std::unique_ptr<DocWindowController> window;
    std::unique_ptr<QCInspectorController> inspector;
    std::unique_ptr<TaskChooserController> chooser;
    std::unique_ptr<WelcomePanelController> welcome;
    std::unique_ptr<PreferencesWindowController> preferences;
    std::unique_ptr<PWViewOptionsController> viewOptions;
    std::unique_ptr<NewDocInfoController> newDocument;
    std::unique_ptr<QMessageBox> alert;
    std::unique_ptr<PrintDialog> print;
    std::unique_ptr<PWHyperlinkPopoverViewController> linkEditor;
};

/// Restores the light appearance however the test ends.
struct AppearanceGuard {
    ~AppearanceGuard() { PW_UIColourManager::applyAppearance(Look::Light); }
};

} // namespace

TEST(AppearanceSwitch, EveryTextStandsOutInBothAppearancesAndAfterEachSwitch)
{
    pw_test::qtTestApplication();
    const AppearanceGuard guard;
    for (const Look start : {Look::Light, Look::Dark}) {
        // As at a start with the setting of that appearance: the windows are made in it.
        PW_UIColourManager::applyAppearance(start);
        ProgramWindows windows;
        const Look other = start == Look::Light ? Look::Dark : Look::Light;
        for (const Look now : {start, other, start}) {
            SCOPED_TRACE(QStringLiteral("made %1, now %2").arg(nameOf(start), nameOf(now)).toStdString());
            PW_UIColourManager::applyAppearance(now);
            QCoreApplication::processEvents();
            std::map<QString, int> measured;
            const std::vector<QString> lines = windows.illegibleTexts(measured);
            QString report;
            for (const QString& line : lines)
                report += line + '\n';
            EXPECT_TRUE(lines.empty()) << lines.size() << " texts hard to read:\n" << report.toStdString();
            // Each part had texts to measure: none was left out for lack of a window.
            for (const auto& [part, count] : measured)
                EXPECT_GT(count, 0) << part.toStdString();
            EXPECT_EQ(measured.size(), 11U + 12U) << "parts measured";
        }
    }
}
