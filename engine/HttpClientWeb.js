// The one browser call of HttpClientWeb.cpp that emscripten's fetch has no C function for, linked
// with --js-library into the browser build.
mergeInto(LibraryManager.library, {
  // Ends the XMLHttpRequest under the emscripten fetch `id` without waiting for its body.
  qvAbortFetch__deps: ['$Fetch'],
  qvAbortFetch: function (id) {
    var request = Fetch.xhrs[id - 1];
    if (request) request.abort();
  },
});
