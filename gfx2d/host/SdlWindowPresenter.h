// SdlWindowPresenter: shows the FrontBuffer in an SDL 1.2 window, scaled by a whole factor.
//
// Owns SDL's video subsystem and the window surface. It only draws: pumping events belongs to the
// input side, which calls toggleFullscreen, saveScreenshot and refresh when their keys or events
// arrive (a closed window is an SDL_QUIT event there).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx2d/host/Presenter.h"

class SdlWindowPresenter final : public Presenter {
 public:
  // dataName names the user's data folder for the program ($XDG_DATA_HOME/dataName/), where
  // screenshots go when the program's folder cannot be written; "" for none.
  explicit SdlWindowPresenter(std::string title, std::string dataName = "");
  ~SdlWindowPresenter() override;
  SdlWindowPresenter(const SdlWindowPresenter&) = delete;
  SdlWindowPresenter& operator=(const SdlWindowPresenter&) = delete;

  // Starts SDL video for a window before the engine starts: a real X window unless the user chose
  // another driver (left to itself, SDL would draw in the terminal when there is no desktop). Video
  // stays started: closing the only connection could make a fresh X server reset just as the
  // window opens. False when there is no display; SDL_GetError() says why.
  static bool startWindowVideo();

  // Initialises SDL video and opens the window; false with a line on standard output that says
  // how to get a display when there is none.
  bool open(int32_t width, int32_t height) override;
  // Shows a frame. Only rows that changed since the last frame are drawn again, so a still
  // picture costs next to nothing.
  void show(const uint16_t* pixels, int32_t width, int32_t height) override;

  // Switches between window and fullscreen, keeping the picture.
  void toggleFullscreen();
  // Saves the last shown frame (320 x 240, unscaled) as screenshot-NNN.bmp in the current folder,
  // or where that cannot be written (an installed program) in the user's data folder for the
  // program, and prints a line naming it; returns its path, relative to the current folder when
  // it is there, or "" when nothing could be written.
  std::string saveScreenshot();
  // Draws the whole last frame again (after the window was uncovered or its mode changed).
  void refresh();
  // The window's own keys and events, for the input side to pass on: F11 toggles fullscreen, F12
  // saves a screenshot, an uncovered window is drawn again. Other events are left alone.
  void handleWindowEvent(const SDL_Event& event);

  // The whole factor the frame is scaled by.
  int32_t scale() const { return factor; }
  bool fullscreen() const { return isFullscreen; }

  // The largest whole factor at which a width x height frame fits a desktop of the given size, at
  // least 2 when 2 fits, 1 when nothing larger fits; 2 when the desktop size is unknown (0).
  static int32_t chooseScale(int32_t width, int32_t height, int32_t desktopWidth, int32_t desktopHeight);

 private:
  bool setMode();
  // Writes the last frame as the first free screenshot-NNN.bmp in folder ("" or ending in '/');
  // its path, or "" when it cannot be written (with the path tried in tried).
  std::string writeScreenshot(const std::string& folder, std::string& tried) const;
  // Scales rows [firstRow, endRow) of lastFrame into the window and sends them to the display.
  void drawRows(int32_t firstRow, int32_t endRow);
  void buildColourTable();

  std::string title;
  std::string dataName;
  SDL_Surface* surface = nullptr;
  int32_t frameWidth = 0;
  int32_t frameHeight = 0;
  int32_t desktopWidth = 0;
  int32_t desktopHeight = 0;
  int32_t factor = 1;
  bool isFullscreen = false;
  bool videoStarted = false;
  bool windowStale = true;  // the window does not show lastFrame yet (a new mode)
  std::vector<uint16_t> lastFrame;
  std::vector<uint32_t> colourTable;  // RGB565 -> the surface's pixel value
};
