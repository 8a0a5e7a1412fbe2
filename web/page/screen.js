"use strict";
// The PC's screen on a canvas: the module's pixels at one pixel each on a picture of the
// screen's own size, drawn onto the shown canvas scaled by a whole number.
const VuepageScreen = (() => {
  // The largest whole-number scale at which the picture fits the room, at least 1.
  function fitScale(width, height, roomWidth, roomHeight) {
    return Math.max(1, Math.min(Math.floor(roomWidth / width), Math.floor(roomHeight / height)));
  }

  function create(canvas) {
    const picture = document.createElement("canvas");

    function draw(pixels, width, height, scale) {
      if (picture.width !== width || picture.height !== height) {
        picture.width = width;
        picture.height = height;
      }
      picture.getContext("2d").putImageData(new ImageData(pixels, width, height), 0, 0);
      if (canvas.width !== width * scale || canvas.height !== height * scale) {
        canvas.width = width * scale;
        canvas.height = height * scale;
      }
      const context = canvas.getContext("2d");
      context.imageSmoothingEnabled = false;
      context.drawImage(picture, 0, 0, canvas.width, canvas.height);
    }

    // The screen at one pixel per font pixel, as PNG file bytes.
    function png() {
      return new Promise((resolve) => picture.toBlob(resolve, "image/png"));
    }

    return { draw, png };
  }

  return { fitScale, create };
})();

if (typeof module === "object") module.exports = VuepageScreen;
