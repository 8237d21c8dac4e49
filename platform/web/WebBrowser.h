// What the web host asks of the browser: the functions of library_web.js, linked into quorvale.js.
#pragma once

extern "C" {
void qvOpenStorage(const char* dir);
int qvStorageState();
void qvCopyStorageIfChanged();
void qvCanvasSize(int* width, int* height);
// -1, or the seed in the page's address (which may pass 2^31: read it back unsigned).
double qvSeedFromPage();
void qvFrameDrawn(int count);
void qvShareOnPage(const char* text, const unsigned char* bytes, int length);
}
