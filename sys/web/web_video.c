/* web_video.c -- SDL's video driver for a page: the 16-bit software screen SDL draws into,
   copied onto the page's canvas at every update. It takes the dummy driver's place in SDL's
   list of drivers, under its own name. */
#include "SDL_config.h"

#include <emscripten.h>

#include "SDL_video.h"
#include "events/SDL_events_c.h"
#include "video/SDL_pixels_c.h"
#include "video/SDL_sysvideo.h"
#include "web.h"

#define WEB_DRIVER_NAME "web"
#define _THIS SDL_VideoDevice *this

struct SDL_PrivateVideoData {
  void *pixels;  /* the screen's pixels, SDL's software surface */
};

/* The canvas is Module.canvas, sized to the mode; the page scales it. */
EM_JS(void, web_canvas_size, (int w, int h), {
  Module.canvas.width = w;
  Module.canvas.height = h;
});

/* Copies a rectangle of the 5-6-5 screen onto the canvas, each channel widened to 8 bits by
   repeating its top bits. */
EM_JS(void, web_canvas_put, (const void *pixels, int pitch, int x, int y, int w, int h), {
  var context = Module.canvas.getContext('2d');
  var image = context.createImageData(w, h);
  var out = image.data;
  var i = 0;
  for (var row = 0; row < h; row++) {
    var at = (pixels + (y + row) * pitch + x * 2) >> 1;
    for (var col = 0; col < w; col++) {
      var p = HEAPU16[at + col];
      var r = p >> 11, g = (p >> 5) & 63, b = p & 31;
      out[i] = (r << 3) | (r >> 2);
      out[i + 1] = (g << 2) | (g >> 4);
      out[i + 2] = (b << 3) | (b >> 2);
      out[i + 3] = 255;
      i += 4;
    }
  }
  context.putImageData(image, x, y);
});

static int WEB_VideoInit(_THIS, SDL_PixelFormat *vformat) {
  vformat->BitsPerPixel = 16;
  vformat->BytesPerPixel = 2;
  web_listen_keys();
  return 0;
}

static SDL_Rect **WEB_ListModes(_THIS, SDL_PixelFormat *format, Uint32 flags) {
  (void)this;
  (void)flags;
  return format->BitsPerPixel == 16 ? (SDL_Rect **)-1 : NULL;
}

static SDL_Surface *WEB_SetVideoMode(_THIS, SDL_Surface *current, int width, int height,
                                     int bpp, Uint32 flags) {
  (void)flags;
  if (bpp != 16) {
    SDL_SetError("The page shows 16-bit screens only");
    return NULL;
  }
  SDL_free(this->hidden->pixels);
  this->hidden->pixels = SDL_calloc(width * height, 2);
  if (this->hidden->pixels == NULL) {
    SDL_OutOfMemory();
    return NULL;
  }
  if (!SDL_ReallocFormat(current, 16, 0, 0, 0, 0)) return NULL;
  current->flags = SDL_SWSURFACE;
  current->w = width;
  current->h = height;
  current->pitch = (Uint16)(width * 2);
  current->pixels = this->hidden->pixels;
  web_canvas_size(width, height);
  return current;
}

static void WEB_UpdateRects(_THIS, int numrects, SDL_Rect *rects) {
  SDL_Surface *screen = this->screen;
  int i;
  for (i = 0; i < numrects; i++) {
    if (rects[i].w == 0 || rects[i].h == 0) continue;  /* clipped away */
    web_canvas_put(screen->pixels, screen->pitch, rects[i].x, rects[i].y, rects[i].w,
                   rects[i].h);
  }
}

static int WEB_SetColors(_THIS, int first, int count, SDL_Color *colors) {
  (void)this, (void)first, (void)count, (void)colors;
  return 1;
}

static int WEB_AllocHWSurface(_THIS, SDL_Surface *surface) { (void)this, (void)surface; return -1; }
static void WEB_FreeHWSurface(_THIS, SDL_Surface *surface) { (void)this, (void)surface; }
static int WEB_LockHWSurface(_THIS, SDL_Surface *surface) { (void)this, (void)surface; return 0; }
static void WEB_UnlockHWSurface(_THIS, SDL_Surface *surface) { (void)this, (void)surface; }
static void WEB_InitOSKeymap(_THIS) { (void)this; }
static void WEB_PumpEvents(_THIS) { (void)this; web_pump_keys(); }

/* The canvas keeps the last picture when the game ends: the player sees where it stopped. */
static void WEB_VideoQuit(_THIS) {
  if (this->screen != NULL) this->screen->pixels = NULL;
  SDL_free(this->hidden->pixels);
  this->hidden->pixels = NULL;
}

static int WEB_Available(void) { return 1; }

static void WEB_DeleteDevice(SDL_VideoDevice *device) {
  SDL_free(device->hidden);
  SDL_free(device);
}

static SDL_VideoDevice *WEB_CreateDevice(int index) {
  SDL_VideoDevice *device = (SDL_VideoDevice *)SDL_calloc(1, sizeof *device);
  (void)index;
  if (device != NULL) device->hidden = (struct SDL_PrivateVideoData *)SDL_calloc(1, sizeof *device->hidden);
  if (device == NULL || device->hidden == NULL) {
    SDL_OutOfMemory();
    SDL_free(device);
    return NULL;
  }
  device->VideoInit = WEB_VideoInit;
  device->ListModes = WEB_ListModes;
  device->SetVideoMode = WEB_SetVideoMode;
  device->SetColors = WEB_SetColors;
  device->UpdateRects = WEB_UpdateRects;
  device->VideoQuit = WEB_VideoQuit;
  device->AllocHWSurface = WEB_AllocHWSurface;
  device->LockHWSurface = WEB_LockHWSurface;
  device->UnlockHWSurface = WEB_UnlockHWSurface;
  device->FreeHWSurface = WEB_FreeHWSurface;
  device->InitOSKeymap = WEB_InitOSKeymap;
  device->PumpEvents = WEB_PumpEvents;
  device->free = WEB_DeleteDevice;
  return device;
}

/* Named DUMMY_bootstrap where SDL_video.c lists it (tools/web-libs.sh renames it there). */
VideoBootStrap WEB_bootstrap = {WEB_DRIVER_NAME, "The page's canvas", WEB_Available,
                                WEB_CreateDevice};
