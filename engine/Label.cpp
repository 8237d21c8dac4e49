#include "engine/Label.h"

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

namespace engine {

namespace {

std::vector<std::string>& fallbackFontFiles()
{
    // The game's own CJK fonts first, then what Debian installs.
    static auto* files = new std::vector<std::string>{
        "fonts/MTLmr3m.ttf",
        "fonts/youyuan.ttf",
        "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/noto/NotoSansMono-Regular.ttf",
    };
    return *files;
}

// The bytes of a font file, read once and kept for the process. Fonts are opened over these bytes
// rather than over the file: a font opened on a file seeks and reads it for every glyph it loads,
// two system calls per glyph, which made laying out the labels of a new screen cost more than
// all its other work. Empty when the file cannot be read.
const std::string& fontBytes(const std::string& path)
{
    static auto* files = new std::map<std::string, std::string>();
    auto it = files->find(path);
    if (it == files->end()) {
        // Read in one go: a font is hundreds of kilobytes, which a character at a time took longer
        // to read than opening the font takes.
        std::string bytes;
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
        if (size > 0) {
            bytes.resize(static_cast<size_t>(size));
            in.seekg(0);
            if (!in.read(bytes.data(), size)) bytes.clear();
        }
        it = files->emplace(path, std::move(bytes)).first;
    }
    return it->second;
}

// Open fonts by (full path, pixel size); they stay open for the process.
TTF_Font* openFont(const std::string& fileName, int pixelSize, bool logMissing)
{
    static auto* fonts = new std::map<std::pair<std::string, int>, TTF_Font*>();
    static auto* reported = new std::set<std::string>();
    if (!TTF_WasInit() && TTF_Init() != 0) {
        if (reported->insert("").second) log("Label: SDL_ttf could not start (%s)", TTF_GetError());
        return nullptr;
    }
    // Every label asks: searching the disk for the font each time cost more than the layout.
    const std::string path = Files::instance()->resolveRemembered(fileName);
    if (path.empty()) {
        if (logMissing && reported->insert(fileName).second) log("Label: font not found: %s", fileName.c_str());
        return nullptr;
    }
    const auto key = std::make_pair(path, pixelSize);
    auto it = fonts->find(key);
    if (it != fonts->end()) return it->second;
    const std::string& bytes = fontBytes(path);
    SDL_RWops* source = bytes.empty() ? nullptr : SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    TTF_Font* font = source ? TTF_OpenFontRW(source, 1, pixelSize) : nullptr;
    // Unhinted: a hinted font runs each glyph's hinting program the first time the glyph is
    // measured at a size, which made measuring the labels of a new screen most of the work of the
    // tap that opens it (every score size is a new size). The game's texts are 20 pixels and
    // larger on a phone, where hinting's snapping to the pixel grid is not visible.
    if (font) TTF_SetFontHinting(font, TTF_HINTING_NONE);
    if (!font && logMissing && reported->insert(path).second)
        log("Label: cannot open font %s (%s)", path.c_str(), TTF_GetError());
    (*fonts)[key] = font; // a font that failed stays null rather than being retried every layout
    return font;
}

// Decodes UTF-8; a malformed byte becomes U+FFFD. `offsets` gets each character's first byte,
// plus one final entry at the end of the text.
void decodeUtf8(const std::string& s, std::vector<char32_t>& chars, std::vector<size_t>& offsets)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = extra >= 0 && i + static_cast<size_t>(std::max(extra, 0)) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        offsets.push_back(i);
        if (!ok) {
            chars.push_back(0xFFFD);
            ++i;
        } else {
            chars.push_back(cp);
            i += static_cast<size_t>(extra) + 1;
        }
    }
    offsets.push_back(s.size());
}

// At most Label::kMaxTextCharacters characters of `text`, cut before a character's first byte. A
// character is counted at each byte that does not continue one; a run of stray continuation bytes
// (each drawn as U+FFFD) is bounded by four bytes a character.
std::string cappedText(const std::string& text)
{
    constexpr size_t kMaxBytes = Label::kMaxTextCharacters * 4;
    const auto continues = [&text](size_t i) { return (static_cast<unsigned char>(text[i]) >> 6) == 0x2; };
    size_t characters = 0;
    size_t end = 0;
    for (; end < text.size() && end < kMaxBytes; ++end) {
        if (continues(end)) continue;
        if (characters == Label::kMaxTextCharacters) break;
        ++characters;
    }
    if (end == text.size()) return text;
    // The byte limit may fall inside a character of several bytes: it is cut before its first byte.
    size_t first = end;
    for (int back = 0; back < 3 && first > 0 && continues(first); ++back)
        --first;
    if (static_cast<unsigned char>(text[first]) >= 0xC0) end = first;
    log("Label: a text of %zu bytes is cut to its first %zu", text.size(), end);
    return text.substr(0, end);
}

bool isSpace(char32_t c)
{
    return c == ' ' || c == '\t' || c == 0x3000;
}

// Scripts written without spaces: a line may break between any two of their characters.
bool breaksAnywhere(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

// Characters a line may not start with: closing punctuation and brackets, dashes, the small kana
// and the iteration and length marks, which belong to what comes before them.
bool neverStartsLine(char32_t c)
{
    static constexpr char32_t kClosing[] = {
        U'.',   U',',   U'!',   U'?',   U':',   U';',   U')',   U']',   U'}',   U'%',   0x2010, 0x2013,
        0x2014, 0x2015, 0x2019, 0x201D, 0x2026, 0x2025, 0x3001, 0x3002, 0x3005, 0x3009, 0x300B, 0x300D,
        0x300F, 0x3011, 0x3015, 0x3017, 0x3019, 0x301C, 0x309D, 0x309E, 0x30A0, 0x30FB, 0x30FC, 0x30FD,
        0x30FE, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF5E, 0xFF70};
    static constexpr char32_t kSmallKana[] = {0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085,
                                              0x3087, 0x308E, 0x3095, 0x3096, 0x30A1, 0x30A3, 0x30A5, 0x30A7,
                                              0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6};
    return std::find(std::begin(kClosing), std::end(kClosing), c) != std::end(kClosing) ||
           std::find(std::begin(kSmallKana), std::end(kSmallKana), c) != std::end(kSmallKana);
}

// Characters a line may not end with: opening brackets and quotes, which belong to what follows.
bool neverEndsLine(char32_t c)
{
    static constexpr char32_t kOpening[] = {U'(',   U'[',   U'{',   0x2018, 0x201C, 0x3008, 0x300A, 0x300C,
                                            0x300E, 0x3010, 0x3014, 0x3016, 0x3018, 0xFF08, 0xFF3B, 0xFF5B};
    return std::find(std::begin(kOpening), std::end(kOpening), c) != std::end(kOpening);
}

// The width of a run of text in one font. Measuring shapes the text and loads each glyph's
// outline, and the same texts (titles, "BEST", scores) are laid out again whenever a screen is
// built, so widths are remembered. Fonts stay open for the process, so a font's address names it.
// Labels are laid out on the main thread only.
int measuredWidth(TTF_Font* font, const std::string& text)
{
    // Enough for every short text of the game; long wrapped texts measure many stretches of
    // themselves, so past this the memory is dropped and starts again.
    constexpr size_t kMaxRemembered = 8192;
    static auto* widths = new std::unordered_map<TTF_Font*, std::unordered_map<std::string, int>>();
    static size_t remembered = 0;
    std::unordered_map<std::string, int>& ofFont = (*widths)[font];
    if (auto it = ofFont.find(text); it != ofFont.end()) return it->second;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    if (remembered >= kMaxRemembered) {
        widths->clear();
        remembered = 0;
    }
    (*widths)[font][text] = w;
    ++remembered;
    return w;
}

// One paragraph (no line feeds) with the font each character is drawn with.
struct Paragraph {
    std::string bytes;
    std::vector<char32_t> chars;
    std::vector<size_t> offsets;
    std::vector<TTF_Font*> fonts;

    // Runs of one font over characters [from, to), laid out from x = 0.
    std::vector<Label::Run> runs(size_t from, size_t to, int labelAscent) const
    {
        std::vector<Label::Run> out;
        int x = 0;
        size_t i = from;
        while (i < to) {
            size_t j = i + 1;
            while (j < to && fonts[j] == fonts[i])
                ++j;
            Label::Run run;
            run.text = bytes.substr(offsets[i], offsets[j] - offsets[i]);
            run.font = fonts[i];
            const int w = measuredWidth(fonts[i], run.text);
            run.x = x;
            run.width = w;
            run.yOffset = labelAscent - TTF_FontAscent(fonts[i]);
            x += w;
            out.push_back(std::move(run));
            i = j;
        }
        return out;
    }

    int width(size_t from, size_t to) const
    {
        int w = 0;
        for (const Label::Run& r : runs(from, to, 0))
            w += r.width;
        return w;
    }
};

} // namespace

void Label::setFallbackFonts(std::vector<std::string> fontFiles)
{
    fallbackFontFiles() = std::move(fontFiles);
}

const std::vector<std::string>& Label::fallbackFonts()
{
    return fallbackFontFiles();
}

Ptr<Label> Label::create(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                         HAlign hAlign, VAlign vAlign)
{
    Ptr<Label> label = make<Label>();
    if (!label->initText(text, fontFile, fontSize, dimensions, hAlign, vAlign)) return nullptr;
    return label;
}

bool Label::initText(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                     HAlign hAlign, VAlign vAlign)
{
    setAnchor({0.5f, 0.5f});
    mText = cappedText(text);
    mFontFile = fontFile;
    mFontSize = fontSize;
    mDimensions = dimensions;
    mHAlign = hAlign;
    mVAlign = vAlign;
    relayout();
    return true;
}

Label::~Label() = default;

void Label::setText(const std::string& text)
{
    std::string capped = cappedText(text);
    if (capped == mText) return;
    mText = std::move(capped);
    relayout();
}

void Label::setFontFile(const std::string& fontFile)
{
    if (fontFile == mFontFile) return;
    mFontFile = fontFile;
    relayout();
}

void Label::setFontSize(float size)
{
    if (size == mFontSize) return;
    mFontSize = size;
    relayout();
}

void Label::setShrinkToFit(int lines)
{
    lines = std::max(0, lines);
    if (lines == mFitLines) return;
    mFitLines = lines;
    relayout();
}

void Label::setBox(float width, float height)
{
    if (Size(width, height) == mDimensions) return;
    mDimensions = Size(width, height);
    relayout();
}

void Label::setAlignment(HAlign hAlign)
{
    setAlignment(hAlign, mVAlign);
}

void Label::setAlignment(HAlign hAlign, VAlign vAlign)
{
    if (hAlign == mHAlign && vAlign == mVAlign) return;
    mHAlign = hAlign;
    mVAlign = vAlign;
    mRasterDue = true; // the lines stay, their placement changes
}

void Label::relayout()
{
    mRasterDue = true;
    if (mDimensions.width > 0 && mDimensions.height > 0) {
        mLayoutDue = true;
        setSize(mDimensions);
        return;
    }
    layOut();
}

void Label::layOut()
{
    mLayoutDue = false; // (its picture is already due: relayout marked both)
    int pixelSize = std::max(1, static_cast<int>(std::lround(mFontSize)));
    if (!layOutAt(pixelSize)) {
        mDrawnFontSize = mFontSize;
        setSize(mDimensions);
        return;
    }
    if (mFitLines > 0 && mOverflows) pixelSize = shrunkPixelSize(pixelSize);
    mDrawnFontSize = pixelSize == std::lround(mFontSize) ? mFontSize : static_cast<float>(pixelSize);
    Size content = mTextSize;
    if (mDimensions.width > 0) content.width = mDimensions.width;
    if (mDimensions.height > 0) content.height = mDimensions.height;
    setSize(content);
}

int Label::shrunkPixelSize(int fullSize)
{
    // The sizes tried, largest first: a tenth less each time (a pixel at least), down to the
    // smallest share of the full size.
    const int smallest = std::max(1, static_cast<int>(std::lround(mFontSize * kSmallestFitShare)));
    std::vector<int> sizes{fullSize};
    while (sizes.back() > smallest)
        sizes.push_back(std::max(smallest, std::min(sizes.back() - 1, static_cast<int>(sizes.back() * 0.9f))));
    if (sizes.size() == 1) return fullSize;
    // Laying the text out at a size shapes it at that size, most of the layout's cost, so rather
    // than trying the sizes one after another the search starts at the largest size at which the
    // full size's layout, scaled, would hold the text (widths and heights scale with the size; at
    // the sizes above it the lines could not hold the text) and steps down from there while the
    // text overflows. A layout that overflows stops at the first line past the allowed ones.
    size_t step = std::clamp<size_t>(estimatedFitStep(sizes), 1, sizes.size() - 1);
    layOutAt(sizes[step], step + 1 < sizes.size());
    while (mOverflows && step + 1 < sizes.size()) {
        ++step;
        layOutAt(sizes[step], step + 1 < sizes.size());
    }
    return sizes[step];
}

size_t Label::estimatedFitStep(const std::vector<int>& sizes) const
{
    const float maxWidth = mDimensions.width > 0 ? std::floor(mDimensions.width) : 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const double scale = static_cast<double>(sizes[i]) / sizes.front();
        int lines = 0;
        for (int width : mParagraphWidths)
            lines += maxWidth > 0 ? std::max(1, static_cast<int>(std::ceil(width * scale / maxWidth))) : 1;
        const double height = (static_cast<double>(lines - 1) * mLineHeight + mFontHeight) * scale;
        if (lines <= mFitLines && (mDimensions.height <= 0 || height <= mDimensions.height)) return i;
    }
    return sizes.size() - 1;
}

bool Label::layOutAt(int pixelSize, bool stopAtOverflow)
{
    mLines.clear();
    mParagraphWidths.clear();
    mTextSize = Size();
    mOverflows = false;
    mWordCut = false;
    TTF_Font* font = openFont(mFontFile, pixelSize, true);
    if (!font) return false;
    // The fallback fonts are opened only for a text that has a character the label's font lacks.
    std::vector<TTF_Font*> fallbacks;
    bool fallbacksOpened = false;
    auto fallbackFor = [&](char32_t c) -> TTF_Font* {
        if (!fallbacksOpened) {
            fallbacksOpened = true;
            for (const std::string& file : fallbackFontFiles())
                if (TTF_Font* f = openFont(file, pixelSize, false)) fallbacks.push_back(f);
        }
        for (TTF_Font* f : fallbacks)
            if (TTF_GlyphIsProvided32(f, c)) return f;
        return nullptr;
    };

    const int ascent = TTF_FontAscent(font);
    mLineHeight = TTF_FontLineSkip(font);
    mFontHeight = TTF_FontHeight(font);
    const int maxWidth = mDimensions.width > 0 ? static_cast<int>(std::floor(mDimensions.width)) : 0;

    size_t start = 0;
    while (start <= mText.size()) {
        size_t end = mText.find('\n', start);
        if (end == std::string::npos) end = mText.size();
        Paragraph p;
        p.bytes = mText.substr(start, end - start);
        if (!p.bytes.empty() && p.bytes.back() == '\r') p.bytes.pop_back();
        decodeUtf8(p.bytes, p.chars, p.offsets);
        for (char32_t c : p.chars) {
            TTF_Font* chosen = font;
            if (!isSpace(c) && !TTF_GlyphIsProvided32(font, c))
                if (TTF_Font* f = fallbackFor(c)) chosen = f;
            p.fonts.push_back(chosen);
        }

        const size_t n = p.chars.size();
        auto trimmedEnd = [&](size_t e, size_t from) {
            while (e > from && isSpace(p.chars[e - 1]))
                --e;
            return e;
        };
        auto canBreakAt = [&](size_t e) {
            if (e == n) return true;
            if (!isSpace(p.chars[e - 1]) && !isSpace(p.chars[e]) && !breaksAnywhere(p.chars[e - 1]) &&
                !breaksAnywhere(p.chars[e]))
                return false;
            // The characters either side of the break, past any spaces it swallows.
            size_t next = e;
            while (next < n && isSpace(p.chars[next]))
                ++next;
            size_t last = e;
            while (last > 0 && isSpace(p.chars[last - 1]))
                --last;
            if (next < n && neverStartsLine(p.chars[next])) return false;
            return last == 0 || !neverEndsLine(p.chars[last - 1]);
        };
        size_t s = 0;
        int paragraphWidth = 0;
        do {
            size_t lineEnd = n;
            // The longest stretch that fits, ending where a line may break. The scan stops at the
            // first break that no longer fits, so each line measures only itself and a word more,
            // never the rest of the paragraph: layout stays linear in the text's length.
            size_t lastFit = 0;
            bool overflows = false;
            for (size_t e = s + 1; maxWidth > 0 && e <= n; ++e) {
                if (!canBreakAt(e)) continue;
                if (p.width(s, trimmedEnd(e, s)) > maxWidth) {
                    overflows = true;
                    break;
                }
                lastFit = e;
            }
            if (overflows) {
                if (lastFit == 0) {
                    // One word wider than the box: cut it between characters.
                    mWordCut = true;
                    lastFit = s + 1;
                    while (lastFit < n && p.width(s, lastFit + 1) <= maxWidth)
                        ++lastFit;
                }
                lineEnd = lastFit;
            }
            Line line;
            line.runs = p.runs(s, trimmedEnd(lineEnd, s), ascent);
            for (const Run& r : line.runs)
                line.width += r.width;
            paragraphWidth += line.width;
            mLines.push_back(std::move(line));
            s = lineEnd;
            while (s < n && isSpace(p.chars[s]))
                ++s;
            // More text after the last allowed line, or a word cut: the text overflows.
            if (stopAtOverflow &&
                (mWordCut || (static_cast<int>(mLines.size()) >= mFitLines && (s < n || end < mText.size())))) {
                mOverflows = true;
                return true;
            }
        } while (s < n);
        mParagraphWidths.push_back(paragraphWidth);
        start = end + 1;
    }

    int widest = 0;
    for (const Line& l : mLines)
        widest = std::max(widest, l.width);
    const int height = static_cast<int>(mLines.size() - 1) * mLineHeight + mFontHeight;
    mTextSize = Size(static_cast<float>(widest), static_cast<float>(height));
    mOverflows = mWordCut || (mDimensions.width > 0 && mTextSize.width > mDimensions.width) ||
                 (mDimensions.height > 0 && mTextSize.height > mDimensions.height) ||
                 (mFitLines > 0 && static_cast<int>(mLines.size()) > mFitLines);
    return true;
}

namespace {

// SDL_ttf renders blended text in this format, white with the glyphs' coverage in alpha; the
// picture of a label is made in it too, so that placing a run is a copy of rows, not a conversion
// of every pixel, and the texture is uploaded from it as it is.
constexpr Uint32 kTextFormat = SDL_PIXELFORMAT_ARGB8888;
// Transparent white: the glyph edges blend towards the glyphs' own colour, never towards black.
constexpr Uint32 kClearPixel = 0x00FFFFFF;

SDL_Surface* renderRun(const Label::Run& run)
{
    SDL_Surface* glyphs =
        TTF_RenderUTF8_Blended(static_cast<TTF_Font*>(run.font), run.text.c_str(), SDL_Color{255, 255, 255, 255});
    if (glyphs && glyphs->format->format != kTextFormat) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(glyphs, kTextFormat, 0);
        SDL_FreeSurface(glyphs);
        glyphs = converted;
    }
    return glyphs;
}

// Puts a run's glyphs into the canvas with its top left corner at (x, y), keeping the more opaque
// of the two at each pixel. Both are white with coverage in alpha, so this is a copy wherever the
// canvas is still clear, and where runs overlap (the descenders of one line reach into the next
// line's top rows) neither wipes the other out.
void placeRun(const SDL_Surface* glyphs, SDL_Surface* canvas, int x, int y)
{
    const int left = std::max(0, -x), top = std::max(0, -y);
    const int right = std::min(glyphs->w, canvas->w - x), bottom = std::min(glyphs->h, canvas->h - y);
    for (int row = top; row < bottom; ++row) {
        const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(glyphs->pixels) +
                                                           static_cast<ptrdiff_t>(row) * glyphs->pitch);
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(canvas->pixels) +
                                             static_cast<ptrdiff_t>(row + y) * canvas->pitch) +
                   x;
        for (int col = left; col < right; ++col)
            if ((from[col] >> 24) > (to[col] >> 24)) to[col] = from[col];
    }
}

Ptr<Texture> uploadText(SDL_Surface* picture)
{
    Ptr<Texture> texture = Texture::fromSurface(picture);
    if (texture) texture->setDrawnAtPixelSize(true);
    return texture;
}

} // namespace

void Label::rasterize()
{
    layOutIfDue();
    mRasterDue = false;
    mTexture = nullptr;
    const int w = static_cast<int>(mTextSize.width);
    const int h = static_cast<int>(mTextSize.height);
    if (w <= 0 || h <= 0) return;
    // Most labels are one run on one line, whose rendering is exactly the picture: it is uploaded
    // as SDL_ttf made it, with no canvas at all.
    if (mLines.size() == 1 && mLines.front().runs.size() == 1) {
        const Run& run = mLines.front().runs.front();
        SDL_Surface* glyphs = run.yOffset == 0 ? renderRun(run) : nullptr;
        if (glyphs && glyphs->w == w && glyphs->h == h) {
            mTexture = uploadText(glyphs);
            SDL_FreeSurface(glyphs);
            return;
        }
        SDL_FreeSurface(glyphs);
    }
    // Otherwise the runs are put into one canvas, cleared once as it is made.
    std::vector<Uint32> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), kClearPixel);
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, kTextFormat);
    if (!canvas) {
        log("Label: no %dx%d surface for \"%s\" (%s)", w, h, mText.c_str(), SDL_GetError());
        return;
    }
    int y = 0;
    for (const Line& line : mLines) {
        const int x0 = mHAlign == HAlign::Left ? 0 : mHAlign == HAlign::Center ? (w - line.width) / 2 : w - line.width;
        for (const Run& run : line.runs) {
            SDL_Surface* glyphs = renderRun(run);
            if (!glyphs) continue;
            placeRun(glyphs, canvas, x0 + run.x, y + run.yOffset);
            SDL_FreeSurface(glyphs);
        }
        y += mLineHeight;
    }
    mTexture = uploadText(canvas);
    SDL_FreeSurface(canvas);
}

std::string Label::lineText(int i)
{
    layOutIfDue();
    std::string text;
    if (i < 0 || i >= static_cast<int>(mLines.size())) return text;
    for (const Run& run : mLines[static_cast<size_t>(i)].runs)
        text += run.text;
    return text;
}

Texture* Label::texture()
{
    if (mRasterDue || (mTexture && !mTexture->sdlTexture())) rasterize();
    return mTexture.get();
}

bool Label::prepareToDraw()
{
    if (!mRasterDue) return false;
    rasterize();
    return true;
}

void Label::drawSelf(Renderer& renderer, const Transform& transform, uint8_t opacity, Rgb color)
{
    if (opacity == 0 || mTextColor.a == 0) return;
    layOutIfDue();
    if (mLines.empty()) return;
    Texture* picture = texture();
    if (!picture) return;
    const Size box = size();
    const float w = mTextSize.width, h = mTextSize.height;
    const float x0 = mHAlign == HAlign::Left ? 0 : mHAlign == HAlign::Center ? (box.width - w) / 2 : box.width - w;
    const float y0 = mVAlign == VAlign::Bottom ? 0 : mVAlign == VAlign::Center ? (box.height - h) / 2 : box.height - h;
    // Whole units keep the glyphs on the pixel grid when the label is not turned or scaled.
    const float left = std::round(x0), bottom = std::round(y0);
    const Vec2 corners[4] = {transform.apply({left, bottom}), transform.apply({left + w, bottom}),
                             transform.apply({left + w, bottom + h}), transform.apply({left, bottom + h})};
    const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const Rgba tint(
        static_cast<uint8_t>(mTextColor.r * color.r / 255), static_cast<uint8_t>(mTextColor.g * color.g / 255),
        static_cast<uint8_t>(mTextColor.b * color.b / 255), static_cast<uint8_t>(mTextColor.a * opacity / 255));
    renderer.drawQuad(picture, corners, uvs, tint);
}

} // namespace engine
