// What the page's C++ asks of JavaScript: the bytes of a source, and a place
// for the bytes of a sink. The worker sets Module.webRead and Module.webWrite.
mergeInto(LibraryManager.library, {
  // Fills up to `capacity` bytes at `buffer`; the count, 0 at the end, -1 on a failure.
  polyxy_web_read: function (source, buffer, capacity) {
    return Module['webRead'](source, HEAPU8.subarray(buffer, buffer + capacity));
  },
  // Takes a copy of `size` bytes at `data`; 1 when they were taken.
  polyxy_web_write: function (sink, data, size) {
    return Module['webWrite'](sink, HEAPU8.slice(data, data + size)) ? 1 : 0;
  },
});
