#include "platform/common/text.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <list>
#include <unordered_map>
#include <vector>

#include "platform/common/report.h"
#include "platform/common/sjis.h"

namespace kitcore {

namespace {

struct CachedText {
    std::string key;  // the Shift-JIS bytes
    std::string utf8;
    int width = -1;  // measured lazily
    bool rendered = false;
    int maskW = 0, maskH = 0;
    std::vector<uint8_t> mask;  // 1 = ink
};

// Varied kanji thrash SDL_ttf's own glyph cache, so whole texts are kept.
constexpr size_t CacheCapacity = 4096;

struct FontState {
    std::string face;  // UTF-8
    // Fontconfig's answer for the face, asked once per face.
    bool faceResolved = false;
    std::string faceFile;  // empty: no font at all
    long faceIndex = 0;
    bool toldNoJapanese = false;
    int size = 16;
    int thickness = 6;
    bool dirty = true;
    bool ttfReady = false;
    bool ttfOurs = false;  // started by us, so ours to quit
    TTF_Font* font = nullptr;
    std::string file;
    long index = 0;
    int openSize = 0;
    bool bold = false;
    std::list<CachedText> lru;  // most recent first
    std::unordered_map<std::string, std::list<CachedText>::iterator> byKey;
};

FontState& F()
{
    static FontState f;
    return f;
}

void ClearCache()
{
    F().lru.clear();
    F().byKey.clear();
}

// Asks fontconfig for the face as a Japanese font: the Windows face names
// match nothing by name, and without the language hint a Latin serif wins.
// `japanese` tells whether the font it gives covers Japanese at all.
bool ResolveFace(const std::string& face, std::string& file, long& index, bool& japanese)
{
    japanese = false;
    if (!FcInit()) return false;
    FcPattern* p = FcPatternCreate();
    if (!face.empty()) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, p, &result);
    FcPatternDestroy(p);
    if (match == nullptr) return false;
    FcChar8* path = nullptr;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr;
    if (ok) {
        file = reinterpret_cast<const char*>(path);
        int idx = 0;
        index = FcPatternGetInteger(match, FC_INDEX, 0, &idx) == FcResultMatch ? idx : 0;
        FcLangSet* langs = nullptr;
        japanese = FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
                   FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
    }
    FcPatternDestroy(match);
    return ok;
}

// Without a Japanese font every text is blank or a row of boxes; the player
// hears of it once, when the face is first resolved.
void ResolveCurrentFace()
{
    FontState& f = F();
    if (f.faceResolved) return;
    f.faceResolved = true;
    bool japanese = false;
    if (!ResolveFace(f.face, f.faceFile, f.faceIndex, japanese)) f.faceFile.clear();
    if (!japanese && !f.toldNoJapanese) {
        f.toldNoJapanese = true;
        Report(
            "no Japanese font was found, so the texts will be blank or boxes; the game's font is IPA Mincho, "
            "from the Debian package fonts-ipafont-mincho");
    }
}

TTF_Font* Font()
{
    FontState& f = F();
    if (!f.dirty) return f.font;
    f.dirty = false;
    if (!f.ttfReady) {
        if (!TTF_WasInit()) {
            if (TTF_Init() != 0) return f.font = nullptr;
            f.ttfOurs = true;
        }
        f.ttfReady = true;
    }
    ResolveCurrentFace();
    const std::string& file = f.faceFile;
    const long index = f.faceIndex;
    const bool bold = f.thickness >= 7;
    if (f.font && file == f.file && index == f.index && f.size == f.openSize && bold == f.bold) return f.font;
    if (f.font) TTF_CloseFont(f.font);
    f.font = nullptr;
    ClearCache();
    f.file = file;
    f.index = index;
    f.openSize = f.size;
    f.bold = bold;
    if (file.empty()) return nullptr;
    f.font = TTF_OpenFontIndex(file.c_str(), f.size, index);
    if (f.font) {
        // Of the hinting modes, light keeps digits and Latin letters readable
        // at size 10 in one-bit pixels; the others smear 2, 8 and m.
        TTF_SetFontHinting(f.font, TTF_HINTING_LIGHT);
        TTF_SetFontStyle(f.font, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    }
    return f.font;
}

CachedText& Lookup(const char* bytes, size_t length)
{
    FontState& f = F();
    std::string key(bytes, length);
    auto it = f.byKey.find(key);
    if (it != f.byKey.end()) {
        f.lru.splice(f.lru.begin(), f.lru, it->second);
        return *it->second;
    }
    if (f.lru.size() >= CacheCapacity) {
        f.byKey.erase(f.lru.back().key);
        f.lru.pop_back();
    }
    f.lru.emplace_front();
    CachedText& t = f.lru.front();
    t.utf8 = SjisToUtf8(bytes, length);
    t.key = std::move(key);
    f.byKey.emplace(t.key, f.lru.begin());
    return t;
}

int Measure(CachedText& t)
{
    if (t.width >= 0) return t.width;
    TTF_Font* font = Font();
    int w = 0, h = 0;
    if (t.utf8.empty()) {
        w = 0;
    } else if (font == nullptr || TTF_SizeUTF8(font, t.utf8.c_str(), &w, &h) != 0) {
        w = static_cast<int>(t.key.size()) * 5;  // no font: half-width cells
    }
    return t.width = w;
}

void Render(CachedText& t)
{
    if (t.rendered) return;
    t.rendered = true;
    TTF_Font* font = Font();
    if (font == nullptr || t.utf8.empty()) return;
    SDL_Surface* s = TTF_RenderUTF8_Solid(font, t.utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (s == nullptr) return;
    t.maskW = s->w;
    t.maskH = s->h;
    t.mask.assign(static_cast<size_t>(s->w) * s->h, 0);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) t.mask[static_cast<size_t>(y) * s->w + x] = row[x] != 0;
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
}

}  // namespace

void SetFontFace(const char* sjisFace)
{
    FontState& f = F();
    f.face = sjisFace ? SjisToUtf8(sjisFace, std::strlen(sjisFace)) : std::string();
    f.faceResolved = false;
    f.dirty = true;
    // Now, at start-up, rather than at the first text drawn.
    ResolveCurrentFace();
}

void SetFontSize(int size)
{
    if (size <= 0) return;
    F().size = size;
    F().dirty = true;
}

void SetFontThickness(int thickness)
{
    F().thickness = thickness;
    F().dirty = true;
}

void ResetFontSettings()
{
    FontState& f = F();
    const FontState start;
    f.face = start.face;
    f.faceResolved = false;
    f.size = start.size;
    f.thickness = start.thickness;
    f.dirty = true;
}

void CloseFont()
{
    FontState& f = F();
    if (f.font) TTF_CloseFont(f.font);
    if (f.ttfOurs) TTF_Quit();
    f = FontState{};
}

int TextWidth(const char* sjis, int length)
{
    if (sjis == nullptr || length <= 0) return 0;
    Font();  // settings first: a font change empties the cache
    const size_t n = strnlen(sjis, static_cast<size_t>(length));
    return Measure(Lookup(sjis, n));
}

const std::string& TextUtf8(const char* sjis)
{
    static const std::string empty;
    if (sjis == nullptr) return empty;
    Font();
    return Lookup(sjis, std::strlen(sjis)).utf8;
}

void DrawText(Image& dst, int x, int y, const char* sjis, uint16_t color)
{
    if (sjis == nullptr || *sjis == 0) return;
    Font();
    CachedText& t = Lookup(sjis, std::strlen(sjis));
    Render(t);
    if (!t.mask.empty()) PaintMask(dst, x, y, t.maskW, t.maskH, t.mask.data(), color);
}

}  // namespace kitcore
