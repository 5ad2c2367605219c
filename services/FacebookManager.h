#pragma once

// Start-up of the Facebook SDK stand-in for app events and deferred app links.
class FacebookManager {
public:
    // Once per run; a later call only reports the app's activation.
    static void InitFaceBook();

private:
    static void OnInitComplete();
};
