// What the web host asks of the browser: the functions of library_web.js, linked into quorvale.js.
#pragma once

extern "C" {
void qvOpenStorage(const char* dir);
int qvStorageState();
void qvCopyStorageIfChanged();
void qvCanvasSize(int* width, int* height);
// -1, or the seed in the page's address (which may pass 2^31: read it back unsigned).
double qvSeedFromPage();
// 0, or the game steps each refresh runs that the page's address asks for (?pace=N, 1 to 8).
int qvPaceFromPage();
void qvFrameDrawn(int count);
void qvShareOnPage(const char* text, const unsigned char* bytes, int length);
// Hands the answer (a JSON text) of the page's fetch `id` to the page (WebPageHooks.cpp).
void qvFetchAnswered(int id, const char* answer);
}
