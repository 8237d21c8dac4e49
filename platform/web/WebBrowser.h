// What the web host asks of the browser: the functions of library_web.js, linked into quorvale.js.
#pragma once

extern "C" {
void qvOpenStorage(const char* dir);
int qvStorageState();
void qvCopyStorageIfChanged();
void qvCanvasSize(int* width, int* height);
void qvTellPageStarted();
void qvShareOnPage(const char* text, const unsigned char* bytes, int length);
}
