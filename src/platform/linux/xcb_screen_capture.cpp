/*
 * Answers monitor, cursor and picture queries over a single XCB connection that is opened on
 * demand and shared by the public calls under one mutex. Opening it also reads the root window's
 * size, the pixel layout and the usable extensions, which later calls rely on. A picture is
 * clipped to the root window, fetched through shared memory or else the core request, and
 * converted to RGBA before it is returned. A call whose request fails discards the connection if
 * it broke, so the following call starts with a new one.
 */
#include "platform/linux/xcb_screen_capture.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "base/row_bands.h"

namespace parlune::platform::linux_desktop {
namespace {

// XCB allocates replies and errors with malloc and leaves them to the caller, so they must go back
// through free, not delete.
template <class T>
struct FreeDeleter {
  void operator()(T* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter<T>>;

// Takes ownership of the error and frees it on return. XCB gives neither a reply nor an error when
// the connection itself is lost, which is why a null error is reported as a break.
std::string request_failure(const char* request, xcb_generic_error_t* error) {
  Reply<xcb_generic_error_t> owned(error);
  if (!error) return std::string(request) + " failed: the connection to the X server broke";
  return std::string(request) + " failed: X error " + std::to_string(error->error_code);
}

// How one channel sits in a pixel value.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  // The shift is the count of zero bits below the mask, the width its count of ones; the bits of a
  // mask must be adjacent. A mask of 0xf800 gives shift 11 and 5 bits.
  explicit Channel(std::uint32_t m) : mask(m), shift(std::countr_zero(m)), bits(std::popcount(m)) {}
  std::uint8_t operator()(std::uint32_t value) const {
    const std::uint32_t raw = (value & mask) >> shift;
    if (bits == 8) return static_cast<std::uint8_t>(raw);
    if (bits == 0) return 0;
    // Shifting a 32-bit value by 32 is undefined, so a full-width mask gets its maximum directly.
    const std::uint32_t max = bits >= 32 ? 0xffffffffu : (1u << bits) - 1;
    // Scales to 0..255 with rounding, in 64 bits so that wide channels cannot overflow. With 5
    // bits, max is 31 and raw 16 becomes (4080 + 15) / 31 = 132, while raw 31 becomes 255.
    return static_cast<std::uint8_t>((static_cast<std::uint64_t>(raw) * 255 + max / 2) / max);
  }
};

// The field widths are those of the X image requests: signed 16-bit positions, unsigned 16-bit
// sizes.
struct Rectangle {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
};

// How the server lays out a pixel, and its conversion to RGBA.
struct PixelFormat {
  bool lsb_first = true;
  std::uint32_t red_mask = 0;
  std::uint32_t green_mask = 0;
  std::uint32_t blue_mask = 0;

  // `count` 32-bit server pixels to RGBA; alpha is always 255: the padding
  // byte of a depth-24 screen is no alpha.
  void to_rgba(const std::uint8_t* from, std::size_t count, std::uint8_t* to) const {
    if (lsb_first && red_mask == 0xff0000 && green_mask == 0xff00 && blue_mask == 0xff) {
      // The usual BGRX: whole words, which the compiler turns into vector shuffles.
      for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t value;
        // memcpy because the source bytes carry no type or alignment promise for a 32-bit read.
        std::memcpy(&value, from + i * 4, 4);
        // Swaps red and blue and keeps green in place: 0x00102030 becomes 0xff302010, which a
        // little-endian machine stores as the bytes 10 20 30 ff.
        const std::uint32_t rgba = (value >> 16 & 0xff) | (value & 0xff00) | (value & 0xff) << 16 | 0xff000000u;
        std::memcpy(to + i * 4, &rgba, 4);
      }
      return;
    }
    // Other layouts take the slower path; the channels are worked out once here rather than for
    // each pixel.
    const Channel red(red_mask), green(green_mask), blue(blue_mask);
    for (std::size_t i = 0; i < count; ++i, from += 4, to += 4) {
      // The value is put together byte by byte in the server's order, so the result does not
      // depend on this machine's own byte order.
      const std::uint32_t value = lsb_first ? std::uint32_t(from[0]) | std::uint32_t(from[1]) << 8 |
                                                  std::uint32_t(from[2]) << 16 | std::uint32_t(from[3]) << 24
                                            : std::uint32_t(from[3]) | std::uint32_t(from[2]) << 8 |
                                                  std::uint32_t(from[1]) << 16 | std::uint32_t(from[0]) << 24;
      to[0] = red(value);
      to[1] = green(value);
      to[2] = blue(value);
      to[3] = 255;
    }
  }

  // A whole picture of `width` x `height` server pixels, converted in bands
  // of rows side by side: a 4K grab is 33 MB to read, convert and write.
  RgbaImage image(const std::uint8_t* from, std::uint32_t width, std::uint32_t height) const {
    RgbaImage image{width, height, RgbaImage::Pixels(static_cast<std::size_t>(width) * height * 4)};
    // The same stride serves source and target, since both use 4 bytes per pixel and 32-bit pixels
    // need no padding at the end of a row. At width 1920 it is 7680 bytes, so row 100 starts at
    // byte 768000.
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    constexpr std::size_t kPixelsPerBand = std::size_t{1} << 20;
    const std::uint32_t bands = base::band_count(std::size_t{width} * height, kPixelsPerBand, 4, height);
    // Each band writes only its own rows of the already allocated image, so the bands need no lock
    // among themselves.
    base::run_in_bands(height, bands, [&](std::uint32_t, std::uint32_t top, std::uint32_t bottom) {
      to_rgba(from + top * stride, std::size_t{bottom - top} * width, image.pixels.data() + top * stride);
    });
    return image;
  }
};

// A segment both sides have attached; kept for the next grab, as a fresh
// one costs more in first-touch page faults than the grab itself.
struct SharedSegment {
  xcb_shm_seg_t id = 0;
  const std::uint8_t* address = nullptr;
  // The size asked for at creation; attach_segment compares it to decide on reuse.
  std::size_t size = 0;
};

}  // namespace

struct XcbScreenCapture::Connection {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = 0;
  std::uint16_t root_width = 0;
  std::uint16_t root_height = 0;
  std::uint8_t depth = 0;
  std::uint8_t bits_per_pixel = 0;
  PixelFormat format;
  bool has_shm = false;
  bool has_monitors = false;
  std::optional<SharedSegment> segment;

  // Also runs for a connection that failed while being set up. The segment has to go first,
  // because its detach request still needs the connection.
  ~Connection() {
    if (!c) return;
    if (segment) {
      release_segment();
      // The server detaches, and the segment goes, before this returns.
      std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    xcb_disconnect(c);
  }

  // Requires a segment. The flush pushes the detach out of XCB's buffer; the segment was marked
  // for removal when attached, so the system frees it once both sides have let go.
  void release_segment() {
    xcb_shm_detach(c, segment->id);
    xcb_flush(c);
    shmdt(segment->address);
    segment.reset();
  }

  Result<RgbaImage, std::string> grab_core(const Rectangle& r) const {
    auto cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, r.x, r.y, r.width, r.height, ~0u);
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(c, cookie, &error));
    if (!reply) return unexpected(request_failure("GetImage", error));
    const auto* data = xcb_get_image_data(reply.get());
    const auto length = static_cast<std::size_t>(xcb_get_image_data_length(reply.get()));
    const std::size_t count = static_cast<std::size_t>(r.width) * r.height;
    // The conversion reads exactly count * 4 bytes, so a shorter reply must be refused here. A
    // 1920 x 1080 area needs 8294400 bytes.
    if (length < count * 4) return unexpected(std::string("GetImage failed: the picture came back short"));
    return format.image(data, r.width, r.height);
  }

  // A segment of at least `size` bytes attached on both sides; false when
  // the server or the system refuses one (another IPC namespace, a remote
  // display, no shared memory left): the caller then uses the core request.
  Result<bool, std::string> attach_segment(std::size_t size) {
    // A larger segment serves smaller pictures too, as the server writes from offset 0: one made
    // for 2560 x 1440 also holds 1920 x 1080. A smaller one is released before its replacement is
    // made.
    if (segment && segment->size >= size) return true;
    if (segment) release_segment();
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* address = shmat(id, nullptr, SHM_RDONLY);
    // shmat signals failure with the pointer value -1, not null. Nobody is attached at this point,
    // so the segment must be removed by hand or it would outlive the process.
    if (address == reinterpret_cast<void*>(-1)) {
      shmctl(id, IPC_RMID, nullptr);
      return false;
    }
    const xcb_shm_seg_t seg = xcb_generate_id(c);
    // The check waits for the server's answer, so the removal below cannot overtake the server's
    // attach. The final 0 leaves the segment writable for the server, while this side maps it
    // read-only.
    xcb_generic_error_t* attach_error = xcb_request_check(c, xcb_shm_attach_checked(c, seg, id, 0));
    // Both sides hold it now (or the server never will): nothing outlives the last detach.
    shmctl(id, IPC_RMID, nullptr);
    if (attach_error) {
      std::free(attach_error);
      shmdt(address);
      return false;
    }
    // A lost connection yields no X error from the check, so it is tested separately. It is
    // returned as an error rather than false, since the core request would fail on the same
    // connection.
    if (xcb_connection_has_error(c)) {
      shmdt(address);
      return unexpected(request_failure("ShmAttach", nullptr));
    }
    segment = SharedSegment{seg, static_cast<const std::uint8_t*>(address), size};
    return true;
  }

  // Empty when no segment could be had.
  Result<std::optional<RgbaImage>, std::string> grab_shared(const Rectangle& r) {
    // There are three outcomes: an error, an empty optional that sends the caller to the core
    // request, or the picture.
    const std::size_t count = static_cast<std::size_t>(r.width) * r.height;
    auto attached = attach_segment(count * 4);
    if (!attached) return unexpected(attached.error());
    if (!*attached) return std::optional<RgbaImage>{};
    auto cookie =
        xcb_shm_get_image(c, root, r.x, r.y, r.width, r.height, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment->id, 0);
    xcb_generic_error_t* error = nullptr;
    // This reply carries no pixels; its arrival means that the server has filled the segment, so
    // the segment may be read only afterwards.
    Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(c, cookie, &error));
    if (!reply) return unexpected(request_failure("ShmGetImage", error));
    // The conversion writes into the image's own memory, which leaves the segment free for the
    // next grab.
    return std::optional<RgbaImage>(format.image(segment->address, r.width, r.height));
  }
};

XcbScreenCapture::XcbScreenCapture(XcbCaptureOptions options) : options_(std::move(options)) {}

XcbScreenCapture::~XcbScreenCapture() = default;

Result<XcbScreenCapture::Connection*, std::string> XcbScreenCapture::connection() {
  if (connection_) return connection_.get();
  // Becomes connection_ only after the whole setup succeeded; an early return destroys it and
  // leaves the next call to try again.
  auto made = std::make_unique<Connection>();
  int screen_number = 0;
  made->c = xcb_connect(options_.display ? options_.display->c_str() : nullptr, &screen_number);
  // xcb_connect returns an object even on failure, so the error state is tested instead of a null
  // pointer.
  if (xcb_connection_has_error(made->c)) return unexpected(std::string("cannot connect to the X display"));
  const xcb_setup_t* setup = xcb_get_setup(made->c);
  auto roots = xcb_setup_roots_iterator(setup);
  // Steps to the screen chosen by the display name. With one screen and number 1, a single step
  // uses up the iterator and the check below reports the missing screen.
  for (int i = 0; i < screen_number && roots.rem; ++i) xcb_screen_next(&roots);
  if (!roots.rem) return unexpected(std::string("the X display has no screen ") + std::to_string(screen_number));
  const xcb_screen_t* screen = roots.data;
  made->root = screen->root;
  made->root_width = screen->width_in_pixels;
  made->root_height = screen->height_in_pixels;
  made->depth = screen->root_depth;
  made->format.lsb_first = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  // If no format matches the root depth, bits_per_pixel stays 0 and capture refuses the screen.
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
    if (formats.data->depth == made->depth) made->bits_per_pixel = formats.data->bits_per_pixel;
  }
  for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths)) {
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
      // The root window's pixels follow its own visual, so only that visual's masks count.
      if (visuals.data->visual_id != screen->root_visual) continue;
      made->format.red_mask = visuals.data->red_mask;
      made->format.green_mask = visuals.data->green_mask;
      made->format.blue_mask = visuals.data->blue_mask;
    }
  }
  if (options_.shared_memory) {
    const auto* shm = xcb_get_extension_data(made->c, &xcb_shm_id);
    if (shm && shm->present) {
      Reply<xcb_shm_query_version_reply_t> version(
          xcb_shm_query_version_reply(made->c, xcb_shm_query_version(made->c), nullptr));
      made->has_shm = version != nullptr;
    }
  }
  const auto* randr = xcb_get_extension_data(made->c, &xcb_randr_id);
  if (randr && randr->present) {
    Reply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(made->c, xcb_randr_query_version(made->c, 1, 5), nullptr));
    // The monitor requests came with RandR 1.5, so a server that answers 1.4 falls back to the
    // single whole-screen monitor.
    made->has_monitors =
        version && (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 5));
  }
  connection_ = std::move(made);
  return connection_.get();
}

void XcbScreenCapture::drop_if_broken() {
  // XCB's error state is permanent for a connection, whereas an ordinary X error leaves it usable,
  // so the latter keeps it open.
  if (connection_ && xcb_connection_has_error(connection_->c)) connection_.reset();
}

Result<std::vector<ScreenMonitor>, std::string> XcbScreenCapture::monitors() {
  std::lock_guard lock(mutex_);
  auto opened = connection();
  if (!opened) return unexpected(opened.error());
  Connection& x = **opened;
  if (!x.has_monitors) {
    return std::vector<ScreenMonitor>{ScreenMonitor{0, "Screen", 0, 0, x.root_width, x.root_height, true}};
  }
  xcb_generic_error_t* error = nullptr;
  Reply<xcb_randr_get_monitors_reply_t> reply(
      xcb_randr_get_monitors_reply(x.c, xcb_randr_get_monitors(x.c, x.root, 1), &error));
  if (!reply) {
    auto text = request_failure("RRGetMonitors", error);
    // May destroy the connection that x refers to, so x must not be used after this.
    drop_if_broken();
    return unexpected(text);
  }
  std::vector<ScreenMonitor> monitors;
  std::vector<xcb_get_atom_name_cookie_t> names;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
    const auto* info = it.data;
    monitors.push_back(ScreenMonitor{info->name, {}, info->x, info->y, info->width, info->height, info->primary != 0});
    // All names are requested before any reply is read, which costs about one round trip instead
    // of one per monitor.
    names.push_back(xcb_get_atom_name(x.c, info->name));
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    Reply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(x.c, names[i], nullptr));
    // names[i] belongs to monitors[i]. Without a reply that monitor stays in the list with an
    // empty name.
    if (name) {
      // The atom's text has no terminating zero, so its length must be passed along.
      monitors[i].name.assign(xcb_get_atom_name_name(name.get()),
                              static_cast<std::size_t>(xcb_get_atom_name_name_length(name.get())));
    }
  }
  drop_if_broken();
  return monitors;
}

std::optional<Point> XcbScreenCapture::cursor_position() {
  std::lock_guard lock(mutex_);
  auto opened = connection();
  if (!opened) return std::nullopt;
  Connection& x = **opened;
  Reply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(x.c, xcb_query_pointer(x.c, x.root), nullptr));
  drop_if_broken();
  // same_screen is false while the pointer is on another screen of the display; its coordinates
  // then do not refer to this root. The reply has its own memory and survives a dropped
  // connection.
  if (!reply || !reply->same_screen) return std::nullopt;
  return Point{reply->root_x, reply->root_y};
}

Result<RgbaImage, std::string> XcbScreenCapture::capture(const ScreenMonitor& monitor) {
  std::lock_guard lock(mutex_);
  auto opened = connection();
  if (!opened) return unexpected(opened.error());
  Connection& x = **opened;
  // The conversion reads 32-bit pixels only, so for example depth 16 is refused before any request
  // is sent.
  if ((x.depth != 24 && x.depth != 32) || x.bits_per_pixel != 32) {
    return unexpected("unsupported screen format: depth " + std::to_string(x.depth) + ", " +
                      std::to_string(x.bits_per_pixel) + " bits per pixel");
  }
  // Clips to the root window, because the server rejects an area that reaches beyond it. A monitor
  // at x -100 with width 1920 gives left 0, right 1820 and a picture 1820 wide. The 64-bit sums
  // cannot overflow.
  const std::int64_t left = std::max<std::int64_t>(monitor.x, 0);
  const std::int64_t top = std::max<std::int64_t>(monitor.y, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{monitor.x} + monitor.width, x.root_width);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{monitor.y} + monitor.height, x.root_height);
  if (right <= left || bottom <= top) return unexpected(std::string("monitor lies outside the screen"));
  const Rectangle area{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                       static_cast<std::uint16_t>(right - left), static_cast<std::uint16_t>(bottom - top)};

  if (x.has_shm) {
    // An error ends the call without trying the core request; only an empty result goes on to it.
    auto shared = x.grab_shared(area);
    if (!shared) {
      drop_if_broken();
      return unexpected(shared.error());
    }
    if (*shared) return std::move(**shared);
    x.has_shm = false;  // refused once, refused for this connection
  }
  auto core = x.grab_core(area);
  if (!core) drop_if_broken();
  return core;
}

}  // namespace parlune::platform::linux_desktop
