// A window manager of the least kind for the window tests on a real X server (XvfbScreen.h),
// on a connection of its own: it frames a window that asks to be shown in the two steps a real
// manager takes, with the test choosing when each happens. First it puts the window into a frame
// window of 1 x 1 at its place, without a word about the frame; later (Frame) it sizes that frame
// round the window and tells it (_NET_FRAME_EXTENTS). It carries out a window's own moves and
// resizes as ICCCM asks, by the window's gravity. Made before the application, so that Qt
// finds a manager that tells frames.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

class FramingManager {
public:
    // On `display` (none: not at all).
    explicit FramingManager(const std::string& display) {
        if (display.empty())
            return;
        m_connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_void_cookie_t taken =
            xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &redirect);
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, taken)) {
            std::free(error);
            return;
        }
        m_extents = Atom("_NET_FRAME_EXTENTS");
        const xcb_atom_t supported[] = {m_extents, Atom("_NET_SUPPORTING_WM_CHECK")};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, Atom("_NET_SUPPORTED"),
                            XCB_ATOM_ATOM, 32, 2, supported);
        const xcb_window_t check = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, check, m_root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        for (xcb_window_t on : {m_root, check})
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, on, Atom("_NET_SUPPORTING_WM_CHECK"),
                                XCB_ATOM_WINDOW, 32, 1, &check);
        xcb_flush(m_connection);
        m_running = true;
    }
    ~FramingManager() {
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    FramingManager(const FramingManager&) = delete;
    FramingManager& operator=(const FramingManager&) = delete;

    bool Running() const { return m_running; }

    // Handles what the windows asked for since the last call.
    void Handle() {
        if (!m_running)
            return;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            switch (event->response_type & 0x7f) {
            case XCB_MAP_REQUEST:
                Manage(reinterpret_cast<xcb_map_request_event_t*>(event)->window);
                break;
            case XCB_CONFIGURE_REQUEST:
                Configure(*reinterpret_cast<xcb_configure_request_event_t*>(event));
                break;
            default:
                break;
            }
            std::free(event);
        }
        xcb_flush(m_connection);
    }

    // The window last put into a frame (0 before any).
    xcb_window_t Newest() const { return m_newest; }
    bool Manages(xcb_window_t window) const { return m_clients.count(window) != 0; }

    // The second step: the frame sized round the window and told. With static gravity the
    // window's inside stays where it is; otherwise its frame takes the window's place.
    void Frame(xcb_window_t window, const QMargins& frame) {
        auto it = m_clients.find(window);
        if (it == m_clients.end())
            return;
        it->second.frame = frame;
        it->second.framed = true;
        // Without static gravity the window's place was the frame's.
        if (!StaticGravity(window))
            it->second.inside.translate(frame.left(), frame.top());
        const uint32_t extents[] = {static_cast<uint32_t>(frame.left()), static_cast<uint32_t>(frame.right()),
                                    static_cast<uint32_t>(frame.top()),
                                    static_cast<uint32_t>(frame.bottom())};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_extents, XCB_ATOM_CARDINAL, 32, 4,
                            extents);
        Place(window, it->second);
        xcb_flush(m_connection);
    }

    // Where the window's inside is on the screen, as the X server has it.
    QRect Inside(xcb_window_t window) {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
        QRect inside;
        if (geometry && at)
            inside = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
        std::free(geometry);
        std::free(at);
        return inside;
    }
    // The window with the frame it was told to have.
    QRect Outside(xcb_window_t window) {
        auto it = m_clients.find(window);
        const QRect inside = Inside(window);
        return it == m_clients.end() || !it->second.framed ? inside : inside.marginsAdded(it->second.frame);
    }

private:
    struct Client {
        xcb_window_t frameWindow = 0;
        QRect inside; // on the screen
        QMargins frame;
        bool framed = false;
    };

    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    // The first step: into a frame window of 1 x 1 at the window's place, both shown, and the
    // window told where it is.
    void Manage(xcb_window_t window) {
        if (m_clients.count(window)) {
            xcb_map_window(m_connection, window);
            return;
        }
        Client client;
        client.inside = Inside(window);
        client.frameWindow = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, client.frameWindow, m_root,
                          static_cast<int16_t>(client.inside.x()), static_cast<int16_t>(client.inside.y()), 1,
                          1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const uint32_t notify = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_change_window_attributes(m_connection, client.frameWindow, XCB_CW_EVENT_MASK, &notify);
        xcb_reparent_window(m_connection, window, client.frameWindow, 0, 0);
        xcb_map_window(m_connection, window);
        xcb_map_window(m_connection, client.frameWindow);
        m_clients[window] = client;
        m_newest = window;
        Place(window, client);
    }

    // A window's own move or resize: its inside goes where its gravity says (static: the point is
    // the inside's; otherwise the frame's top left corner).
    void Configure(const xcb_configure_request_event_t& request) {
        auto it = m_clients.find(request.window);
        if (it == m_clients.end()) {
            uint32_t values[4];
            int n = 0;
            const uint16_t mask = request.value_mask & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y |
                                                        XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT);
            if (mask & XCB_CONFIG_WINDOW_X)
                values[n++] = static_cast<uint32_t>(request.x);
            if (mask & XCB_CONFIG_WINDOW_Y)
                values[n++] = static_cast<uint32_t>(request.y);
            if (mask & XCB_CONFIG_WINDOW_WIDTH)
                values[n++] = request.width;
            if (mask & XCB_CONFIG_WINDOW_HEIGHT)
                values[n++] = request.height;
            xcb_configure_window(m_connection, request.window, mask, values);
            return;
        }
        Client& client = it->second;
        const QPoint offset = StaticGravity(request.window) || !client.framed
                                  ? QPoint()
                                  : QPoint(client.frame.left(), client.frame.top());
        if (request.value_mask & XCB_CONFIG_WINDOW_X)
            client.inside.moveLeft(request.x + offset.x());
        if (request.value_mask & XCB_CONFIG_WINDOW_Y)
            client.inside.moveTop(request.y + offset.y());
        if (request.value_mask & XCB_CONFIG_WINDOW_WIDTH)
            client.inside.setWidth(request.width);
        if (request.value_mask & XCB_CONFIG_WINDOW_HEIGHT)
            client.inside.setHeight(request.height);
        Place(request.window, client);
    }

    bool StaticGravity(xcb_window_t window) {
        // WM_NORMAL_HINTS: flags first, the gravity 18th, present when flags has PWinGravity.
        xcb_get_property_reply_t* hints =
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NORMAL_HINTS,
                                                    XCB_ATOM_WM_SIZE_HINTS, 0, 18),
                                   nullptr);
        bool isStatic = false;
        if (hints && hints->format == 32 && xcb_get_property_value_length(hints) >= 18 * 4) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(hints));
            isStatic = (v[0] & (1u << 9)) && v[17] == XCB_GRAVITY_STATIC;
        }
        std::free(hints);
        return isStatic;
    }

    // The frame window round the inside (1 x 1 before the second step), and the window told
    // where it is on the screen.
    void Place(xcb_window_t window, const Client& client) {
        const QRect outside = client.framed ? client.inside.marginsAdded(client.frame)
                                            : QRect(client.inside.topLeft(), QSize(1, 1));
        const uint32_t frameValues[] = {
            static_cast<uint32_t>(outside.x()), static_cast<uint32_t>(outside.y()),
            static_cast<uint32_t>(outside.width()), static_cast<uint32_t>(outside.height())};
        xcb_configure_window(m_connection, client.frameWindow,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             frameValues);
        const QPoint in = client.framed ? QPoint(client.frame.left(), client.frame.top()) : QPoint();
        const uint32_t values[] = {static_cast<uint32_t>(in.x()), static_cast<uint32_t>(in.y()),
                                   static_cast<uint32_t>(client.inside.width()),
                                   static_cast<uint32_t>(client.inside.height())};
        xcb_configure_window(m_connection, window,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
        xcb_configure_notify_event_t notify{};
        notify.response_type = XCB_CONFIGURE_NOTIFY;
        notify.event = window;
        notify.window = window;
        notify.x = static_cast<int16_t>(client.inside.x());
        notify.y = static_cast<int16_t>(client.inside.y());
        notify.width = static_cast<uint16_t>(client.inside.width());
        notify.height = static_cast<uint16_t>(client.inside.height());
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&notify));
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_extents = XCB_ATOM_NONE;
    bool m_running = false;
    std::map<xcb_window_t, Client> m_clients;
    xcb_window_t m_newest = 0;
};
