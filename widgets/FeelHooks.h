#pragma once

// The player's music, sound and vibration switches as the settings dialog sees them.
class ISettingSwitches {
public:
    virtual ~ISettingSwitches() = default;
    virtual bool IsBgmOpen() const = 0;
    virtual void SetBgmOpen(bool open) = 0;
    virtual bool IsSoundOpen() const = 0;
    virtual void SetSoundOpen(bool open) = 0;
    virtual bool IsVibrationOpen() const = 0;
    virtual void SetVibrationOpen(bool open) = 0;
};

// The switches straight from the stored settings ("BGMOpenKey", "SoundOpenKey",
// "VibrationOpenKey", on for a new player), reporting each switch turned off. They
// are what the audio model and the vibration manager read and write, so either side
// sees the other's changes.
class StoredSettingSwitches final : public ISettingSwitches {
public:
    bool IsBgmOpen() const override;
    void SetBgmOpen(bool open) override;
    bool IsSoundOpen() const override;
    void SetSoundOpen(bool open) override;
    bool IsVibrationOpen() const override;
    void SetVibrationOpen(bool open) override;
};

// The sounds the widgets and screens ask for.
class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    virtual void PlayButtonTap() = 0;
    virtual void PlayCoin() = 0;
};

// Where the screens reach the audio and haptics owners. Nothing installed: the audio
// manager and the vibration manager where the scene has them, else the stored switches
// and silence; tests install their own.
class FeelHooks {
public:
    static ISettingSwitches& Switches();
    static void PlayButtonTap();
    static void PlayCoin();
    // Not owned; null puts back the default.
    static void Install(ISettingSwitches* switches, ISoundPlayer* sound);
};
