// How text layout grows with the text: a wrapping label of 10 000 characters against one of 1 000,
// in the game's Latin and Japanese fonts. A ratio near 10 means layout is linear in the length (a
// layout that measured the rest of the paragraph at every line break grew with its square).
// Also what shrinking to fit costs: a title too long for its one-line box (laid out at each size it
// steps down through) against one that fits at its size.
#include "BenchSupport.h"

#include "engine/Files.h"
#include "engine/Label.h"

#include <string>

namespace {

using namespace engine;

bool setUp()
{
    static const bool ready = [] {
        Files* files = Files::instance();
        files->addSearchDir(QV_ASSET_DIR);
        files->addSearchDir(std::string(QV_ASSET_DIR) + "/fonts");
        return true;
    }();
    return ready;
}

std::string words(size_t length, bool japanese)
{
    const std::string word = japanese ? "ほしをあつめる" : "gather stars ";
    std::string text;
    while (text.size() < length)
        text += word;
    text.resize(length);
    return text;
}

void layOut(benchmark::State& state, const char* font, bool japanese)
{
    setUp();
    const std::string text = words(static_cast<size_t>(state.range(0)), japanese);
    for (auto _ : state) {
        Ptr<Label> label = Label::create(text, font, 32, Size(600, 0));
        benchmark::DoNotOptimize(label->lineCount());
    }
}

void BM_WrapLatin(benchmark::State& state)
{
    layOut(state, "fonts/Skia.ttf", false);
}

void BM_WrapJapanese(benchmark::State& state)
{
    layOut(state, "fonts/MTLmr3m.ttf", true);
}

// A game's title in a one-line box: the ranking's above its button (120 x 36 at 720 pixels wide),
// too narrow for it at its size, or one wide enough.
void fitTitle(benchmark::State& state, float boxWidth)
{
    setUp();
    for (auto _ : state) {
        Ptr<Label> label = Label::create("スティックブリッジ", "fonts/MTLmr3m.ttf", 16, Size(boxWidth, 36));
        label->setShrinkToFit(1);
        benchmark::DoNotOptimize(label->lineCount());
    }
}

void BM_TitleThatFits(benchmark::State& state)
{
    fitTitle(state, 200);
}

void BM_TitleThatShrinks(benchmark::State& state)
{
    fitTitle(state, 120);
}

BENCHMARK(BM_WrapLatin)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WrapJapanese)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TitleThatFits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TitleThatShrinks)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv, [](const bench::TimesReporter& times) {
        std::printf("\n10 000 characters against 1 000 (10 is linear):\n");
        times.printRatio("BM_WrapLatin/10000", "BM_WrapLatin/1000", "wrapping Latin text");
        times.printRatio("BM_WrapJapanese/10000", "BM_WrapJapanese/1000", "wrapping Japanese text");
        std::printf("\nA title that shrinks to fit its box against one that fits at its size:\n");
        times.printRatio("BM_TitleThatShrinks/", "BM_TitleThatFits/", "shrinking to fit");
    });
}
