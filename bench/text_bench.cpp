// How text layout grows with the text: a wrapping label of 10 000 characters against one of 1 000,
// in the game's Latin and Japanese fonts. A ratio near 10 means layout is linear in the length (a
// layout that measured the rest of the paragraph at every line break grew with its square).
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

BENCHMARK(BM_WrapLatin)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WrapJapanese)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv, [](const bench::TimesReporter& times) {
        std::printf("\n10 000 characters against 1 000 (10 is linear):\n");
        times.printRatio("BM_WrapLatin/10000", "BM_WrapLatin/1000", "wrapping Latin text");
        times.printRatio("BM_WrapJapanese/10000", "BM_WrapJapanese/1000", "wrapping Japanese text");
    });
}
