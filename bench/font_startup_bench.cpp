// Start-up cost of the fonts: listing, making a font object per installed face, and the font
// manager's whole init, over the installed fonts and over a thousand faces.
#include "bench_engine.h"

#include "core_engine/geometry/q7_path.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_font_manager.h"
#include "integration/fonts/q7_font_catalogue.h"
#include "integration/fonts/q7_fontconfig_font_platform.h"
#include "integration/fonts/q7_platform_font.h"

#include <benchmark/benchmark.h>

using namespace Q7_NS;

namespace {

// A thousand faces: the installed ones again and again under new PostScript names, as a
// machine with many fonts installed lists them.
std::shared_ptr<const FontCatalogue> thousandFonts()
{
    const std::shared_ptr<const FontCatalogue> installed = FontCatalogue::scanInstalled();
    std::vector<FontDescriptor> fonts;
    for (size_t i = 0; fonts.size() < 1000 && !installed->fonts().empty(); ++i) {
        FontDescriptor font = installed->fonts()[i % installed->fonts().size()];
        // Appended piece by piece: "-" + std::to_string(i) is flagged falsely by gcc 12 -O3 (-Wrestrict).
        font.postscriptName += '-';
        font.postscriptName += std::to_string(i);
        font.displayName += ' ';
        font.displayName += std::to_string(i);
        fonts.push_back(std::move(font));
    }
    return std::make_shared<const FontCatalogue>(std::move(fonts));
}

void BM_ScanInstalledFonts(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FontCatalogue::scanInstalled());
}
BENCHMARK(BM_ScanInstalledFonts)->Unit(benchmark::kMillisecond);

void BM_MakeThousandFontsLazily(benchmark::State& state)
{
    FontconfigFontPlatform platform(thousandFonts(), "");
    const std::vector<PWFontNamePair> pairs = platform.availableFonts();
    for (auto _ : state) {
        std::vector<std::unique_ptr<Font_IF>> fonts;
        for (const PWFontNamePair& pair : pairs)
            fonts.push_back(platform.createFont(pair.name));
        benchmark::DoNotOptimize(fonts.data());
    }
}
BENCHMARK(BM_MakeThousandFontsLazily)->Unit(benchmark::kMillisecond);

// What lazy opening saves: the same thousand fonts with every face opened and measured.
void BM_MakeThousandFontsOpeningEachFace(benchmark::State& state)
{
    FontconfigFontPlatform platform(thousandFonts(), "");
    const std::vector<PWFontNamePair> pairs = platform.availableFonts();
    for (auto _ : state) {
        std::vector<std::unique_ptr<Font_IF>> fonts;
        for (const PWFontNamePair& pair : pairs) {
            fonts.push_back(platform.createFont(pair.name));
            benchmark::DoNotOptimize(fonts.back()->getMetrics(4.0));
        }
    }
}
BENCHMARK(BM_MakeThousandFontsOpeningEachFace)->Unit(benchmark::kMillisecond);

void BM_FontManagerInitOverThousandFonts(benchmark::State& state)
{
    pw_bench::startBenchEngine();
    FontManagerPlatform platform;
    platform.fonts = std::make_shared<FontconfigFontPlatform>(thousandFonts(), "");
    const FontPlatformSeam::Scoped thousand(platform);
    for (auto _ : state)
        FontManagerImpl::instance().init();
}
BENCHMARK(BM_FontManagerInitOverThousandFonts)->Unit(benchmark::kMillisecond);

void BM_GlyphOutline(benchmark::State& state)
{
    FontconfigFontPlatform platform;
    std::unique_ptr<Font_IF> font = platform.createFont("DejaVuSans");
    const Glyph glyph = font->getGlyph(u'g');
    for (auto _ : state) {
        PWPathDef path;
        font->getGlyphContour(glyph, PWExtents(4, 4), path);
        benchmark::DoNotOptimize(path.contours().size());
    }
}
BENCHMARK(BM_GlyphOutline);

} // namespace
