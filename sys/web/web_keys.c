/* web_keys.c -- the page's key events as SDL key events. A key is known by what it types or by
   its name, as SDL knows it by its key symbol; the browser's own auto-repeat is dropped, so that
   a held key gives one key-down, as SDL 1.2 gives with its key repeat off. */
#include "SDL_config.h"

#include <emscripten.h>

#include "SDL_keyboard.h"
#include "events/SDL_events_c.h"
#include "web.h"

/* Each key event becomes one number in Module.norvuKeys: the SDL key symbol, plus 0x10000 for a
   press; -1 stands for the page losing the focus, after which no key-up would come. Arrows,
   Space and Return belong to the game alone: the page never scrolls by them. */
EM_JS(void, web_listen_keys, (void), {
  var named = {
    ArrowUp: 273, ArrowDown: 274, ArrowRight: 275, ArrowLeft: 276, Enter: 13, ' ': 32,
    Escape: 27, Backspace: 8, Tab: 9, Delete: 127, Insert: 277, Home: 278, End: 279,
    PageUp: 280, PageDown: 281, CapsLock: 301, NumLock: 300, ScrollLock: 302, Pause: 19,
    F1: 282, F2: 283, F3: 284, F4: 285, F5: 286, F6: 287, F7: 288, F8: 289, F9: 290,
    F10: 291, F11: 292, F12: 293
  };
  var sided = {Shift: [304, 303], Control: [306, 305], Alt: [308, 307], Meta: [310, 309]};
  var keypad = {
    Numpad0: 256, Numpad1: 257, Numpad2: 258, Numpad3: 259, Numpad4: 260, Numpad5: 261,
    Numpad6: 262, Numpad7: 263, Numpad8: 264, Numpad9: 265, NumpadDecimal: 266,
    NumpadDivide: 267, NumpadMultiply: 268, NumpadSubtract: 269, NumpadAdd: 270,
    NumpadEnter: 271, NumpadEqual: 272
  };
  var game_keys = {273: 1, 274: 1, 275: 1, 276: 1, 13: 1, 32: 1};
  function symbol(e) {
    if (e.code in keypad) return keypad[e.code];
    if (e.key in named) return named[e.key];
    if (e.key in sided) return sided[e.key][e.location === 2 ? 1 : 0];
    if (e.key.length === 1) {
      var c = e.key.toLowerCase().charCodeAt(0);
      if (c > 32 && c < 127) return c;
    }
    return 0;
  }
  Module.norvuKeys = [];
  function queue(n) {
    Module.norvuKeys.push(n);
    if (Module.norvuWake) Module.norvuWake();
  }
  function key(e, down) {
    var sym = symbol(e);
    if (sym in game_keys) e.preventDefault();
    if (sym === 0 || (down && e.repeat)) return;
    queue(sym + (down ? 0x10000 : 0));
  }
  window.addEventListener('keydown', function(e) { key(e, true); });
  window.addEventListener('keyup', function(e) { key(e, false); });
  window.addEventListener('blur', function() { queue(-1); });
});

EM_JS(int, web_take_key, (void), {
  return Module.norvuKeys.length ? Module.norvuKeys.shift() : -2;
});

void web_pump_keys(void) {
  int n;
  while ((n = web_take_key()) != -2) {
    if (n == -1) {
      SDL_ResetKeyboard();
      continue;
    }
    SDL_keysym keysym;
    SDL_memset(&keysym, 0, sizeof keysym);
    keysym.sym = (SDLKey)(n & 0xffff);
    SDL_PrivateKeyboard((n & 0x10000) ? SDL_PRESSED : SDL_RELEASED, &keysym);
  }
}
