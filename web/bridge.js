// What the page's C++ asks of JavaScript: the bytes of a source, a place for
// the bytes of a sink, and a canvas to draw the strokes on in pixels. The
// worker sets Module.webRead, webWrite, webBitmap, webLines and webDots.
mergeInto(LibraryManager.library, {
  // Fills up to `capacity` bytes at `buffer`; the count, 0 at the end, -1 on a failure.
  polyxy_web_read: function (source, buffer, capacity) {
    return Module['webRead'](source, HEAPU8.subarray(buffer, buffer + capacity));
  },
  // Takes a copy of `size` bytes at `data`; 1 when they were taken.
  polyxy_web_write: function (sink, data, size) {
    return Module['webWrite'](sink, HEAPU8.slice(data, data + size)) ? 1 : 0;
  },
  // A new bitmap of `width` by `height` pixels, its lines and dots so wide
  // and of the colour named at `colour`.
  polyxy_web_bitmap: function (width, height, lineWidth, dotWidth, colour) {
    Module['webBitmap'](width, height, lineWidth, dotWidth, UTF8ToString(colour));
  },
  // `strokes` polylines, lengths[i] points each, from the `count` points at
  // `points`, as x, y pairs.
  polyxy_web_lines: function (points, count, lengths, strokes) {
    Module['webLines'](HEAPF64.subarray(points >> 3, (points >> 3) + 2 * count),
                       HEAP32.subarray(lengths >> 2, (lengths >> 2) + strokes));
  },
  // `count` dots at `points`, as x, y pairs.
  polyxy_web_dots: function (points, count) {
    Module['webDots'](HEAPF64.subarray(points >> 3, (points >> 3) + 2 * count));
  },
});
