import QtQuick
import QtWebEngine

// The web column of one page. Every decision and every report goes to host (a CHostPage).
Item {
    id: column

    required property QtObject host
    // The engine's view, for the program.
    property alias view: view
    // True once the keyboard focus has left past a stop: the stop keeps the window's focus item
    // and gets the active focus back with the window, which is no new Tab.
    property bool away: false

    // The keyboard focus comes in by Tab (forward) or Shift+Tab: the page then focuses its first
    // or last link or field, as a browser does.
    function enterByTab(forward) {
        column.away = false;
        // The view takes the focus afresh, so that the page hears it came by Tab.
        column.forceActiveFocus();
        view.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
    }
    // The window got the keyboard in another way (a click, the program activated again): the page
    // keeps its own focused link or field.
    function enter() {
        column.away = false;
        if (!view.activeFocus)
            view.forceActiveFocus();
    }
    function leave(forward) {
        if (column.away)
            return;
        column.away = true;
        if (!column.host.focusLeaving(forward))
            column.enterByTab(forward);
    }

    // Tab past the page's last link, or Shift+Tab past its first, lands on one of these two stops
    // around the view; the host then moves the keyboard focus on to the program's controls.
    Item {
        id: leaveBackward
        activeFocusOnTab: true
        onActiveFocusChanged: if (activeFocus) column.leave(false)
    }

    WebEngineView {
        id: view

        anchors.fill: parent
        focus: true

        // The entries of the page's context menu, for the menu the host shows.
        function webAction(id) {
            return view.action(id);
        }

        // window.open and script-made pop-ups come as new-window requests only with this on.
        settings.javascriptCanOpenWindows: true

        onNavigationRequested: function (request) {
            column.host.navigationRequested(request);
        }
        onNewWindowRequested: function (request) {
            const target = column.host.newWindowRequested();
            if (target)
                request.openIn(target);
        }
        onTitleChanged: column.host.titleChanged(view.title)
        onLoadingChanged: function (loadingInfo) {
            if (loadingInfo.status !== WebEngineView.LoadStartedStatus)
                column.host.loadingEnded(view.url);
        }
        onRenderProcessTerminated: function (terminationStatus, exitCode) {
            column.host.renderProcessTerminated(terminationStatus);
        }
        onContextMenuRequested: function (request) {
            request.accepted = true;
            column.host.contextMenuRequested(request);
        }
        // A handler of its own keeps script messages out of the program's log.
        onJavaScriptConsoleMessage: function (level, message, lineNumber, sourceID) {
        }
    }

    Item {
        id: leaveForward
        activeFocusOnTab: true
        onActiveFocusChanged: if (activeFocus) column.leave(true)
    }
}
