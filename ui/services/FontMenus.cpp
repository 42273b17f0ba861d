#include "ui/services/FontMenus.h"

#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_font_manager.h"
#include "integration/fonts/q7_font_face.h"
#include "integration/fonts/q7_platform_font.h"

#include <QCollator>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QWidgetAction>

#include <fontconfig/fontconfig.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>

namespace Q7_NS {

namespace {

constexpr double kItemPoints = 14.0;
constexpr double kTitleWidthLimit = 350.0;
// OS/2 family classes whose glyphs say nothing of the name they spell.
constexpr int kOrnamentalsClass = 9;
constexpr int kSymbolicClass = 12;

struct FontNamePair {
    const Font_IF* font;
    QString canonicalName;
    QString displayName;
};

void sortByDisplayName(std::vector<FontNamePair>& pairs)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(pairs.begin(), pairs.end(), [&collator](const FontNamePair& a, const FontNamePair& b) {
        return collator.compare(a.displayName, b.displayName) < 0;
    });
}

int familyClassOf(const Font_IF& font)
{
    const auto* platform = dynamic_cast<const PlatformFont*>(&font);
    return platform ? platform->face().metrics().familyClass : 0;
}

FontMenus::Item fontItem(const FontNamePair& pair, int tag)
{
    FontMenus::Item item;
    item.kind = FontMenus::Item::Kind::Font;
    item.font = FontMenus::qtFont(*pair.font, kItemPoints);
    item.displayName = pair.displayName;
    item.title = pair.displayName;
    item.tag = tag;
    const int familyClass = familyClassOf(*pair.font);
    if (familyClass == kSymbolicClass || familyClass == kOrnamentalsClass) {
        const float width = static_cast<float>(QFontMetricsF(item.font).horizontalAdvance(item.title));
        if (width > kTitleWidthLimit) {
            const auto keep = static_cast<qsizetype>(std::floor(float(item.title.size()) * float(kTitleWidthLimit) / width));
            item.title = item.title.left(keep);
        }
    }
    return item;
}

FontMenus::Item informationItem(const QString& text, double points)
{
    FontMenus::Item item;
    item.kind = FontMenus::Item::Kind::Information;
    item.title = text;
    item.tag = FontMenus::kInformationTag;
    if (points > 0)
        item.font.setPointSizeF(points);
    return item;
}

FontMenus::Item separatorItem()
{
    FontMenus::Item item;
    item.kind = FontMenus::Item::Kind::Separator;
    return item;
}

} // namespace

FontMenus::FontMenus()
{
    m_worker.setMaxThreadCount(1);
    // The thread ends as soon as its pass is done: Qt keeps the face of every font the pass
    // drew (the files mapped, their tables loaded) in the thread's own font cache until the
    // thread goes, some twenty megabytes that the program would hold while it opens a document.
    m_worker.setExpiryTimeout(0);
}

FontMenus::~FontMenus()
{
    m_worker.waitForDone();
}

void FontMenus::endWarmUp()
{
    // Qt keeps a thread's font caches and FreeType faces in per-thread storage that it frees as
    // the thread ends, but only while its own statics still stand; waiting for the pool to be
    // done also ends its thread.
    m_worker.waitForDone();
}

QFont FontMenus::qtFont(const Font_IF& font, double points)
{
    const FontNames& names = font.getNames();
    QFont result(QString::fromStdString(names.familyName));
    result.setPointSizeF(points);
    if (const auto* platform = dynamic_cast<const PlatformFont*>(&font)) {
        const FontDescriptor& descriptor = platform->face().descriptor();
        const double weight = FcWeightToOpenTypeDouble(descriptor.weight);
        result.setWeight(QFont::Weight(std::clamp(int(std::lround(weight > 0 ? weight : 400)), 1, 1000)));
        result.setItalic(descriptor.isItalic());
        result.setStretch(std::clamp(descriptor.width, 1, 4000));
    }
    return result;
}

void FontMenus::buildFontMenu(const FontManagerImpl& manager)
{
    m_manager = &manager;
    m_fontMenuReady = false;
    m_fontItems.clear();
}

void FontMenus::buildRecentFontMenu(const FontManagerImpl& manager)
{
    m_manager = &manager;
    m_recentMenuWanted = true;
    m_recentMenuReady = false;
    m_recentItems.clear();
}

std::unique_ptr<QMenu> FontMenus::fontMenu()
{
    if (!m_manager)
        return nullptr;
    if (!m_fontMenuReady)
        layOutFontMenu();
    return makeMenu(tr("Styled Full Font Menu"), m_fontItems);
}

std::unique_ptr<QMenu> FontMenus::recentFontMenu()
{
    if (!m_manager || !m_recentMenuWanted)
        return nullptr;
    if (!m_recentMenuReady)
        layOutRecentFontMenu();
    return makeMenu(tr("Recent Font Menu"), m_recentItems);
}

void FontMenus::layOutFontMenu()
{
    const auto& fonts = m_manager->getFonts();
    m_fontItems.clear();
    m_fontItems.push_back(informationItem(QString("%1 Fonts Available").arg(fonts.size()), 0));
    m_fontItems.push_back(informationItem(tr("space"), 2));
    m_fontItems.back().kind = Item::Kind::Spacer;
    m_fontItems.push_back(informationItem(tr("To quickly locate a font:"), 11));
    m_fontItems.push_back(informationItem(tr("type the first letter(s) of its name"), 11));
    m_fontItems.push_back(m_fontItems[1]);
    m_fontItems.push_back(separatorItem());

    std::vector<FontNamePair> pairs;
    pairs.reserve(fonts.size());
    for (const std::unique_ptr<Font_IF>& font : fonts) {
        const FontNames& names = font->getNames();
        pairs.push_back({font.get(), QString::fromStdString(names.fontName), QString::fromStdString(names.displayName)});
    }
    sortByDisplayName(pairs);

    std::string family;
    std::vector<QFont> warmUp;
    warmUp.reserve(pairs.size());
    for (const FontNamePair& pair : pairs) {
        const std::string& pairFamily = pair.font->getNames().familyName;
        if (pairFamily != family) {
            m_fontItems.push_back(separatorItem());
            family = pairFamily;
        }
        m_fontItems.push_back(fontItem(pair, kFontTag));
        warmUp.push_back(m_fontItems.back().font);
    }
    m_fontMenuReady = true;
    startWarmUp(warmUp);
}

void FontMenus::layOutRecentFontMenu()
{
    const std::set<std::string>& names = m_manager->getRecentFontNames();
    m_recentItems.clear();
    m_recentItems.push_back(
        informationItem(QString("%1 Recent Font%2").arg(names.size()).arg(names.size() == 1 ? "" : "s"), 0));
    m_recentItems.push_back(separatorItem());
    std::vector<FontNamePair> pairs;
    for (const std::string& name : names) {
        if (const Font_IF* font = m_manager->getFontByName(name)) {
            const FontNames& fontNames = font->getNames();
            pairs.push_back({font, QString::fromStdString(fontNames.fontName), QString::fromStdString(fontNames.displayName)});
        }
    }
    sortByDisplayName(pairs);
    for (const FontNamePair& pair : pairs)
        m_recentItems.push_back(fontItem(pair, kRecentFontTag));
    m_recentMenuReady = true;
}

std::unique_ptr<QMenu> FontMenus::makeMenu(const QString& title, const std::vector<Item>& items) const
{
    auto menu = std::make_unique<QMenu>(title);
    for (const Item& item : items) {
        switch (item.kind) {
        case Item::Kind::Separator:
            menu->addSeparator();
            break;
        case Item::Kind::Font: {
            QString text = item.title;
            QAction* action = menu->addAction(text.replace('&', "&&"));
            action->setFont(item.font);
            action->setData(item.tag);
            // The consumer finds the chosen font by its display name.
            action->setProperty("fontDisplayName", item.displayName);
            break;
        }
        case Item::Kind::Information:
        case Item::Kind::Spacer: {
            auto* label = new QLabel(item.title);
            label->setAlignment(Qt::AlignCenter);
            label->setFont(item.kind == Item::Kind::Information && item.font.pointSizeF() <= 0 ? menu->font() : item.font);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, item.kind == Item::Kind::Spacer ? QColor(Qt::transparent) : QColor(Qt::gray));
            label->setPalette(palette);
            // A menu with a style sheet of its own draws its labels from style sheets only.
            label->setStyleSheet(item.kind == Item::Kind::Spacer ? QStringLiteral("color: transparent")
                                                                 : QStringLiteral("color: gray"));
            auto* action = new QWidgetAction(menu.get());
            action->setDefaultWidget(label);
            action->setText(item.title);
            action->setEnabled(false);
            action->setData(item.tag);
            menu->addAction(action);
            break;
        }
        }
    }
    return menu;
}

void FontMenus::startWarmUp(const std::vector<QFont>& fonts)
{
    m_worker.start([this, fonts] {
        QImage image(5, 5, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        int drawn = 0;
        {
            QPainter painter(&image);
            for (const QFont& font : fonts) {
                painter.setFont(font);
                painter.drawText(0, 0, QStringLiteral("A"));
                ++drawn;
            }
        }
        // The count is handed to the main thread; a menus object being destroyed waits first.
        QMetaObject::invokeMethod(
            this,
            [this, drawn] {
                // The thread is ending (or gone), and with it the fonts it loaded; they were
                // made and freed in that thread's own heap, whose pages the system gets back
                // only when asked: some megabytes the program would otherwise keep.
                m_worker.waitForDone();
                malloc_trim(0);
                emit warmUpFinished(drawn);
            },
            Qt::QueuedConnection);
    });
}

} // namespace Q7_NS
