// Registering the character styles of a document that opens with many distinct runs: the
// cost per registration must stay flat as the pool grows (no walk over all indices).
#include "core_engine/startup/q7_engine_startup.h"
#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_font_manager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Q7_NS;

/// A calibrated-RGB-only colour platform: enough for the stock colours and text colours.
class BenchColour : public Colour_IF {
public:
    BenchColour(double r, double g, double b) : m_components{r, g, b} {}
    std::unique_ptr<Colour_IF> clone() const override { return std::make_unique<BenchColour>(*this); }
    std::string getClassName() const override { return "BenchColour"; }
    std::string getColourSpaceName() const override { return "Generic RGB"; }
    std::string getColourSpaceId() const override { return kCalibratedRGBColourSpaceId; }
    // Indices 0 to 2 read the stored red, green and blue; a higher index reads as 1.0 and so never
    // reaches past the three-element array.
    double getComponent(size_t index) const override { return index < 3 ? m_components[index] : 1.0; }
    double getComponentValue(size_t index) const override { return getComponent(index); }
    size_t getNumberOfColourComponents() const override { return 3; }
    const PlatformColourObject* getPlatformColour() const override { return nullptr; }

private:
    double m_components[3];
};

// Stands in for the platform's colour code so that the engine can start. The calls that take a
// platform colour object return null, and the calls that take numbers all end in a BenchColour.
class BenchColourManager : public ColourManagerImpl_IF {
public:
    bool init() override { return true; }
    std::unique_ptr<Colour_IF> createColour(const PlatformColourObject*) override { return nullptr; }
    std::unique_ptr<Colour_IF> createColourUnregistered(const PlatformColourObject*) override { return nullptr; }
    std::unique_ptr<Colour_IF> createRGBColour(double r, double g, double b) override
    {
        return std::make_unique<BenchColour>(r, g, b);
    }
    std::string registerICCProfile(const uint8_t*, size_t) override { return "Generic RGB"; }
    std::string registerStandardColourSpace(const std::string&) override { return "Generic RGB"; }
    // Both names are ignored and the first three values become red, green and blue, so the vector
    // must hold at least three.
    std::unique_ptr<Colour_IF> createColourInSpace(const std::string&, const std::string&,
                                                   const std::vector<double>& c) override
    {
        return std::make_unique<BenchColour>(c[0], c[1], c[2]);
    }
    std::string getPlatformName() const override { return kPlatformColourContext; }
    // The bytes are static, so the pointer handed out stays valid after the call and the caller
    // has nothing to free.
    void getICCProfile(const std::string&, const uint8_t*& bytes, size_t& count) const override
    {
        static const uint8_t kProfile[] = {1, 2, 3};
        bytes = kProfile;
        count = sizeof(kProfile);
    }
    // A copy is enough here, because the colours this manager makes are already calibrated RGB.
    std::unique_ptr<Colour_IF> convertToCalibratedRGB(const Colour_IF& colour) override { return colour.clone(); }
};

void setUpRegistries()
{
    EngineOptions options;
    // The option holds a factory instead of a finished manager, so the engine gets its own
    // instance when it calls it.
    options.colourPlatform = [] { return std::make_unique<BenchColourManager>(); };
    startEngine(options);
    ContentStyleManagerImpl::instance().reset();
}

/// Registers n distinct character styles (as a document with n differently styled runs
/// does while it opens), then registers them all again.
void BM_RegisterDistinctItemStyles(benchmark::State& state)
{
    setUpRegistries();
    FontManagerImpl& fonts = FontManagerImpl::instance();
    const CSItemStyle base(fonts.getDefaultFont(), fonts.getDefaultFontSize());
    const int64_t count = state.range(0);
    // The styles are made before the timed loop, which keeps copying and colour making out of the
    // figures.
    std::vector<CSItemStyle> styles;
    styles.reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i) {
        CSItemStyle style = base;
        // Tracking alone makes each style distinct: style 5 gets 0.005 and style 12 gets 0.012,
        // although both have the same red of 5/7.
        style.tracking = double(i) * 0.001;
        style.colour = ColourManagerBody::instance().makeRGBColour(double(i % 7) / 7, 0, 0);
        styles.push_back(style);
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration starts again from a reset pool, off the clock. Without this, the first
        // pass below would find the styles of the previous iteration and measure no new
        // registrations.
        ContentStyleManagerImpl::instance().reset();
        state.ResumeTiming();
        for (const CSItemStyle& style : styles)
            benchmark::DoNotOptimize(ContentStyleManagerImpl::instance().registerCSItemStyle(style));
        // By now the pool holds all these styles, so this pass measures finding an existing one.
        for (const CSItemStyle& style : styles)
            benchmark::DoNotOptimize(ContentStyleManagerImpl::instance().registerCSItemStyle(style));
    }
    state.SetComplexityN(count);
    // Each style is registered twice per iteration, so a count of 256 gives 512 items.
    state.SetItemsProcessed(state.iterations() * count * 2);
}
// Runs with 256, 1024, 4096 and 16384 styles. An iteration makes two registrations per style, so a
// flat cost per registration shows up as a linear fit.
BENCHMARK(BM_RegisterDistinctItemStyles)->RangeMultiplier(4)->Range(256, 16384)->Complexity();

} // namespace
