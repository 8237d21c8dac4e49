// Text across the JNI boundary. The game's strings are UTF-8; Java's are UTF-16. JNI's own "UTF"
// calls use a modified UTF-8 that differs for characters outside the basic plane (emoji) and for
// NUL, so both directions go through UTF-16 here. Broken UTF-8 becomes U+FFFD.
#pragma once

#include <jni.h>

#include <string>

std::u16string utf16FromUtf8(const std::string& utf8);
std::string utf8FromUtf16(const std::u16string& utf16);

// A new local reference; the caller deletes it. Null (with the exception cleared) when the VM is
// out of memory.
jstring newJavaString(JNIEnv* env, const std::string& utf8);
std::string stringFromJava(JNIEnv* env, jstring text);
