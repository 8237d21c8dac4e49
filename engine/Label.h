// TrueType text, optionally in a box with word wrap and horizontal / vertical alignment.
//
// The font size is in scene units; since one scene unit is one window pixel, the text is
// rasterised at that pixel size and drawn one texture pixel per unit, so it is sharp at scale 1.
// The text is rasterised (white, tinted when drawn by the text colour and the node colour) only
// when the text, font, size or box changes, never per frame.
//
// SDL_ttf has no font fallback, so the text is cut into runs: characters the label's font has,
// and characters it lacks, which are drawn with the first fallback font that has them (Japanese
// or Chinese in a Latin font). Fonts are opened once per (file, pixel size) and kept.
//
// Content size: the box when one is given (a box of zero height takes the text's height), else
// the size of the text. A font that cannot be opened is logged once by name and draws nothing.
//
// A label whose box has both a width and a height has its content size without measuring its
// text, so its text is laid out only when it is first needed: to draw it, to make its picture
// (which the director does a few labels a frame while a fade hides a new scene), or when asked
// for its lines or text size. Building a screen of such labels then measures no text in the frame
// of the tap that opens it, and a text changed several times before it is drawn is measured once.
//
// A label may shrink to fit its box on a number of lines: the size it is given is then the largest
// it is drawn at, and the size steps down (a tenth at a time, to no less than kSmallestFitShare of
// it) until the text fits: no more lines than allowed, none wider than the box, no word cut between
// its characters, and, when the box has a height, the lines no taller than it. The size choice is made in the
// layout, so the pictures of the text are made at the size the text is drawn at.
//
// Lines break at spaces, and between any two characters of scripts written without spaces, but
// never before closing punctuation, a dash or a small kana (。、！？」) and never after an opening
// bracket, so no line starts with "！" or "—" and no line ends with "「".
//
// A text longer than kMaxTextCharacters is cut there (and the cut logged): every text of the game
// is far shorter, and laying out a broken asset's megabyte of text would take minutes and gigabytes.
#pragma once

#include "engine/Node.h"
#include "engine/Texture.h"

#include <string>
#include <vector>

namespace engine {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

class Label : public Node {
public:
    static constexpr size_t kMaxTextCharacters = 4096;
    static constexpr float kSmallestFitShare = 0.4f;

    static Ptr<Label> create(const std::string& text, const std::string& fontFile, float fontSize,
                             const Size& dimensions = Size(), HAlign hAlign = HAlign::Left,
                             VAlign vAlign = VAlign::Top);
    bool initText(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                  HAlign hAlign, VAlign vAlign);
    ~Label() override;

    void setText(const std::string& text);
    // The text as laid out: at most kMaxTextCharacters characters of what was given.
    const std::string& text() const { return mText; }
    void setFontFile(const std::string& fontFile);
    const std::string& fontFile() const { return mFontFile; }
    void setFontSize(float size);
    float fontSize() const { return mFontSize; }
    // The size steps down until the text fits its box on at most `lines` lines (see the file
    // comment); 0 lets the text keep its size whatever it takes.
    void setShrinkToFit(int lines);
    int fitLines() const { return mFitLines; }
    // The size the text is laid out at: the font size, or less when the label shrinks to fit.
    float drawnFontSize()
    {
        layOutIfDue();
        return mDrawnFontSize;
    }
    // Whether the laid-out text goes past its box: a line wider than the box, a word cut between
    // its characters, (for a box with a height) lines taller than it, or more lines than a label
    // that shrinks to fit may take.
    bool overflowsBox()
    {
        layOutIfDue();
        return mOverflows;
    }
    // The box the text is laid out in; a zero width means no wrapping.
    void setBox(float width, float height);
    void setBox(const Size& size) { setBox(size.width, size.height); }
    const Size& box() const { return mDimensions; }
    void setBoxWidth(float width) { setBox(width, mDimensions.height); }
    void setAlignment(HAlign hAlign);
    void setAlignment(HAlign hAlign, VAlign vAlign);
    void setHAlign(HAlign hAlign) { setAlignment(hAlign, mVAlign); }
    void setVAlign(VAlign vAlign) { setAlignment(mHAlign, vAlign); }
    HAlign hAlign() const { return mHAlign; }
    VAlign vAlign() const { return mVAlign; }

    // The colour of the glyphs; the node colour (setColor) tints on top of it.
    void setTextColor(Rgba color) { mTextColor = color; }
    Rgba textColor() const { return mTextColor; }

    // Lines after wrapping.
    int lineCount()
    {
        layOutIfDue();
        return static_cast<int>(mLines.size());
    }
    // The text of line i after wrapping (empty past the last line).
    std::string lineText(int i);
    // The laid-out text's size, whatever the box: the widest line and the lines' height.
    const Size& textSize()
    {
        layOutIfDue();
        return mTextSize;
    }
    // The rasterised text (made now if it is due); null when there is nothing to draw.
    Texture* texture();

    // Fonts tried, in order, for characters a label's own font lacks. File names go through the
    // search paths; names that do not exist are skipped.
    static void setFallbackFonts(std::vector<std::string> fontFiles);
    static const std::vector<std::string>& fallbackFonts();

    void drawSelf(Renderer& renderer, const Transform& transform, uint8_t opacity, Rgb color) override;
    bool prepareToDraw() override;
    bool isDueForPreparing() const override { return mRasterDue; }
    // Whether the picture of the text is made and up to date (drawing would not make it).
    bool isPictureReady() const { return !mRasterDue; }

    // A piece of one line drawn with one font.
    struct Run {
        std::string text;
        void* font = nullptr; // TTF_Font
        int x = 0;            // from the line's left edge, pixels
        int width = 0;
        int yOffset = 0; // lines the run's baseline up with the label font's
    };
    struct Line {
        std::vector<Run> runs;
        int width = 0;
    };

private:
    // Called when the text, font, size or box changes: lays the text out now, or only marks it due
    // when the box alone fixes the content size.
    void relayout();
    void layOutIfDue()
    {
        if (mLayoutDue) layOut();
    }
    void layOut();
    // Lays the text out at one pixel size; false when the font cannot be opened. With
    // `stopAtOverflow` a text that overflows (see overflowsBox) by its lines is left half laid out.
    bool layOutAt(int pixelSize, bool stopAtOverflow = false);
    // The size a text that overflows at `fullSize` is laid out at, with its layout at that size.
    int shrunkPixelSize(int fullSize);
    // The index, in the sizes a shrinking label steps through, of the first size at which the text
    // laid out now would fit, were every width and height scaled with the size.
    size_t estimatedFitStep(const std::vector<int>& sizes) const;
    void rasterize();

    std::string mText;
    std::string mFontFile;
    float mFontSize = 12;
    float mDrawnFontSize = 12;
    int mFitLines = 0;
    bool mOverflows = false;
    bool mWordCut = false; // a word wider than the box was cut between its characters
    Size mDimensions;
    HAlign mHAlign = HAlign::Left;
    VAlign mVAlign = VAlign::Top;
    Rgba mTextColor{255, 255, 255, 255};

    std::vector<Line> mLines;
    int mLineHeight = 0;
    int mFontHeight = 0;
    // The width of each paragraph (text between line feeds): the sum of its lines' widths.
    std::vector<int> mParagraphWidths;
    Size mTextSize; // the laid-out text, pixels
    // Lines and text size are out of date: laid out when first needed.
    bool mLayoutDue = false;
    bool mRasterDue = false;
    Ptr<Texture> mTexture;
};

} // namespace engine
