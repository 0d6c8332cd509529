#include "XWindowProbe.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace
{

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> Own(T* reply)
{
    return Reply<T>(reply, &std::free);
}

// Pixels are read as 32-bit words; other layouts (8 or 16 bits deep) are not worth supporting
// for a display the benchmark starts itself.
bool ThirtyTwoBitPixels(const xcb_setup_t* setup, std::uint8_t depth)
{
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem;
         xcb_format_next(&f)) {
        if (f.data->depth == depth)
            return f.data->bits_per_pixel == 32;
    }
    return false;
}

} // namespace

CXWindowProbe::~CXWindowProbe()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

std::string CXWindowProbe::Connect()
{
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection))
        return "cannot connect to the X display named by DISPLAY";
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return "the display has no such screen";
    if (!ThirtyTwoBitPixels(setup, it.data->root_depth))
        return "the display must keep 32 bits per pixel (for example Xvfb -screen 0 1280x1024x24)";
    m_root = it.data->root;
    m_screen = Rect{0, 0, it.data->width_in_pixels, it.data->height_in_pixels};
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    auto error =
        Own(xcb_request_check(m_connection, xcb_change_window_attributes_checked(
                                                m_connection, m_root, XCB_CW_EVENT_MASK, &mask)));
    if (error)
        return "cannot watch the root window";
    return std::string();
}

int CXWindowProbe::FileDescriptor() const
{
    return xcb_get_file_descriptor(m_connection);
}

std::vector<CXWindowProbe::WindowEvent> CXWindowProbe::TakeEvents()
{
    std::vector<WindowEvent> events;
    while (xcb_generic_event_t* raw = xcb_poll_for_event(m_connection)) {
        auto event = Own(raw);
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(raw);
            if (map->event == m_root && !map->override_redirect)
                events.push_back({WindowEvent::Mapped, map->window});
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* unmap = reinterpret_cast<const xcb_unmap_notify_event_t*>(raw);
            if (unmap->event == m_root)
                events.push_back({WindowEvent::Unmapped, unmap->window});
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(raw);
            if (destroy->event == m_root)
                events.push_back({WindowEvent::Destroyed, destroy->window});
            break;
        }
        default:
            break;
        }
    }
    return events;
}

bool CXWindowProbe::Geometry(std::uint32_t window, Rect& rect)
{
    auto reply =
        Own(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    if (!reply)
        return false;
    rect = Rect{reply->x, reply->y, reply->width, reply->height};
    return true;
}

bool CXWindowProbe::ReadScreen(const Rect& rect, std::vector<std::uint32_t>& pixels)
{
    pixels.clear();
    if (rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 ||
        rect.x + rect.width > m_screen.width || rect.y + rect.height > m_screen.height)
        return false;
    // From the root, not the window: the window's own contents would include nothing that
    // covers it, and reading it fails outright while it is being destroyed.
    auto reply = Own(xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, std::int16_t(rect.x),
                      std::int16_t(rect.y), std::uint16_t(rect.width), std::uint16_t(rect.height),
                      ~0u),
        nullptr));
    if (!reply)
        return false;
    const int count = rect.width * rect.height;
    if (xcb_get_image_data_length(reply.get()) < count * 4)
        return false;
    pixels.resize(std::size_t(count));
    std::memcpy(pixels.data(), xcb_get_image_data(reply.get()), std::size_t(count) * 4);
    for (std::uint32_t& p : pixels)
        p &= 0xffffffu;
    return true;
}
