/*
 * Gives each string-table key a compile-time name and gathers all of them in one array, so code
 * can walk the full set. A misspelled constant fails to compile, while a misspelled literal would
 * only be a different key. The array follows the order of the declarations, but nothing links the
 * two automatically: a new tag needs its constant, its entry in AllTags and a larger array size.
 * The header holds keys only; the translated texts are not here.
 */
#pragma once
#include <array>

// The tags of the string tables, each named after its tag in upper case. The two prop
// descriptions keep the capital letter of the prop's name in their tag.
class LocalizationConst {
public:
    // These are plain pointers to string literals. Compare them as std::string or
    // std::string_view, because == between two const char* compares addresses, not letters.
    static constexpr const char* LEVEL = "level";
    // A key of its own, not a variant made from LEVEL: a table needs one entry for "level" and
    // another for "upper_level".
    static constexpr const char* UPPER_LEVEL = "upper_level";
    static constexpr const char* OPEN = "open";
    static constexpr const char* CLAIM = "claim";
    static constexpr const char* OK = "ok";
    static constexpr const char* LANGUAGE = "language";
    static constexpr const char* PLAY = "play";
    // Separate from CHEST_FREE further down, so a new text for one leaves the other as it was.
    static constexpr const char* FREE = "free";
    static constexpr const char* PAUSE = "pause";
    // RESTART, RETRY and RETRY_BOOST are three different keys; using one for another compiles
    // without complaint and picks the wrong entry.
    static constexpr const char* RESTART = "restart";
    static constexpr const char* CONTINUE = "continue";
    static constexpr const char* QUIT = "quit";
    static constexpr const char* NEXT = "next";
    static constexpr const char* BUY = "buy";
    // Not interchangeable with PLAY or TAP_TO_START, which have entries of their own.
    static constexpr const char* START = "start";
    // RATE_TITLE and RATE_CONTENT are easily confused with RATING_TITLE and RATING_CONTENT below.
    // Both pairs are listed in AllTags, so a table has to fill all four.
    static constexpr const char* RATE_TITLE = "rate_title";
    static constexpr const char* RATE_CONTENT = "rate_content";
    // Singular in both the name and the tag; "settings" would be another key.
    static constexpr const char* SETTING = "setting";
    // The tag has a single underscore, "email_tous". Splitting its last word would make a
    // different key, so the spelling has to stay the same here and in the tables.
    static constexpr const char* EMAIL_TOUS = "email_tous";
    // One key for the whole entry. There is no YES constant, and NO below is independent of this
    // one.
    static constexpr const char* YES_NO_LOSE_DATA = "yes_no_lose_data";
    static constexpr const char* GOT_IT = "got_it";
    static constexpr const char* NETWORK_ERROR = "network_error";
    // LOADING is not the base of LOAD_TITLE and LOAD_BONUS: the three tags share letters, but each
    // is a full key.
    static constexpr const char* LOADING = "loading";
    static constexpr const char* VIDEO_NOT_READY = "video_not_ready";
    static constexpr const char* TIMEOUT = "timeout";
    static constexpr const char* SECONDS = "seconds";
    static constexpr const char* LOAD_TITLE = "load_title";
    static constexpr const char* LOAD_BONUS = "load_bonus";
    static constexpr const char* FULL = "full";
    static constexpr const char* GOLD = "gold";
    static constexpr const char* HAVE_NOT_COIN = "have_not_coin";
    static constexpr const char* PRIVACY = "privacy";
    // The six numbered guide tags count from 1 and sit together in AllTags, with GUIDE_DES_n at
    // index 31 + n: GUIDE_DES_1 is at 32 and GUIDE_DES_4 at 35. Keep them together if code is ever
    // to walk them as a range.
    static constexpr const char* GUIDE_DES_1 = "guide_des_1";
    static constexpr const char* GUIDE_DES_2 = "guide_des_2";
    static constexpr const char* GUIDE_DES_3 = "guide_des_3";
    static constexpr const char* GUIDE_DES_4 = "guide_des_4";
    static constexpr const char* GUIDE_DES_5 = "guide_des_5";
    static constexpr const char* GUIDE_DES_6 = "guide_des_6";
    // Lower case throughout, unlike the next two. Lower-casing the constant's name works here, but
    // for PROP_DES_FROZEN it would give "prop_des_frozen", which is not the tag. Use the constants
    // rather than building keys from names.
    static constexpr const char* PROP_DES_BOMB = "prop_des_bomb";
    static constexpr const char* PROP_DES_FROZEN = "prop_des_Frozen";
    static constexpr const char* PROP_DES_INTENSIFY = "prop_des_Intensify";
    static constexpr const char* CONGRATULATION_TITLE = "congratulation_title";
    static constexpr const char* RATING_TITLE = "rating_title";
    static constexpr const char* RATING_CONTENT = "rating_content";
    // Stands at index 44 of AllTags, right before MUSIC at 45. A tag inserted here belongs at the
    // same place in the array if the two orders are to stay alike.
    static constexpr const char* NOTICE = "notice";
    // Captions of the settings dialog's switches and its social-media button.
    static constexpr const char* MUSIC = "music";
    // Covers the caption alone; no tag in this header stands for a switch being on or off.
    static constexpr const char* SOUND = "sound";
    static constexpr const char* VIBRATION = "vibration";
    static constexpr const char* FOLLOW_US = "follow_us";
    // The battle screens' own captions.
    static constexpr const char* TAP_TO_START = "tap_to_start";
    static constexpr const char* VICTORY = "victory";
    static constexpr const char* DEFEAT = "defeat";
    static constexpr const char* TRIPLE_COINS = "triple_coins";
    static constexpr const char* RETRY = "retry";
    // Begins with the whole of RETRY's tag, so keys have to be matched in full and not by prefix.
    static constexpr const char* RETRY_BOOST = "retry_boost";
    static constexpr const char* FAIL_HINT = "fail_hint";
    // The tag "no" is also the start of "notice" and "not_now", another reason to compare whole
    // keys.
    static constexpr const char* NO = "no";
    // The tutorial guide's hints beyond the first ones, and the flying chest's dialog.
    static constexpr const char* GUIDE_GROWTH = "guide_growth";
    // Unlike GUIDE_DES_1 to GUIDE_DES_6, these guide tags carry no number, so neither the name nor
    // the tag tells when a hint is due. Their order here is only the order in which AllTags lists
    // them.
    static constexpr const char* GUIDE_SEND_NOW = "guide_send_now";
    static constexpr const char* GUIDE_CAPTURED = "guide_captured";
    static constexpr const char* GUIDE_TAKE_NEUTRALS = "guide_take_neutrals";
    static constexpr const char* GUIDE_SECOND_LINE = "guide_second_line";
    static constexpr const char* GUIDE_TAKE_FIRST = "guide_take_first";
    static constexpr const char* GUIDE_REINFORCE = "guide_reinforce";
    static constexpr const char* GUIDE_ATTACK_NEXT = "guide_attack_next";
    static constexpr const char* GUIDE_SLOTS = "guide_slots";
    static constexpr const char* GUIDE_TOWER = "guide_tower";
    static constexpr const char* GUIDE_TWO_ENEMIES = "guide_two_enemies";
    static constexpr const char* GUIDE_HEAD_ON = "guide_head_on";
    static constexpr const char* CHEST_TITLE = "chest_title";
    // The chest's tags share the "chest_" prefix, which keeps this key apart from the general
    // "free".
    static constexpr const char* CHEST_FREE = "chest_free";
    static constexpr const char* CHEST_VIDEO = "chest_video";
    static constexpr const char* CHEST_REWARD = "chest_reward";
    // The last tag, at index 73, which makes the array's size 74. With a new tag, raise that size
    // too: too small a number doesn't compile, but too large a one does, and fills the rest with
    // null pointers that a loop over AllTags would then read as tags.
    static constexpr const char* NOT_NOW = "not_now";

    // Every tag above: each shipped table carries all of them.
    static constexpr std::array<const char*, 74> AllTags = {LEVEL,
                                                            UPPER_LEVEL,
                                                            OPEN,
                                                            CLAIM,
                                                            OK,
                                                            LANGUAGE,
                                                            PLAY,
                                                            FREE,
                                                            PAUSE,
                                                            RESTART,
                                                            CONTINUE,
                                                            QUIT,
                                                            NEXT,
                                                            BUY,
                                                            START,
                                                            RATE_TITLE,
                                                            RATE_CONTENT,
                                                            SETTING,
                                                            EMAIL_TOUS,
                                                            YES_NO_LOSE_DATA,
                                                            GOT_IT,
                                                            NETWORK_ERROR,
                                                            LOADING,
                                                            VIDEO_NOT_READY,
                                                            TIMEOUT,
                                                            SECONDS,
                                                            LOAD_TITLE,
                                                            LOAD_BONUS,
                                                            FULL,
                                                            GOLD,
                                                            HAVE_NOT_COIN,
                                                            PRIVACY,
                                                            GUIDE_DES_1,
                                                            GUIDE_DES_2,
                                                            GUIDE_DES_3,
                                                            GUIDE_DES_4,
                                                            GUIDE_DES_5,
                                                            GUIDE_DES_6,
                                                            PROP_DES_BOMB,
                                                            PROP_DES_FROZEN,
                                                            PROP_DES_INTENSIFY,
                                                            CONGRATULATION_TITLE,
                                                            RATING_TITLE,
                                                            RATING_CONTENT,
                                                            NOTICE,
                                                            MUSIC,
                                                            SOUND,
                                                            VIBRATION,
                                                            FOLLOW_US,
                                                            TAP_TO_START,
                                                            VICTORY,
                                                            DEFEAT,
                                                            TRIPLE_COINS,
                                                            RETRY,
                                                            RETRY_BOOST,
                                                            FAIL_HINT,
                                                            NO,
                                                            GUIDE_GROWTH,
                                                            GUIDE_SEND_NOW,
                                                            GUIDE_CAPTURED,
                                                            GUIDE_TAKE_NEUTRALS,
                                                            GUIDE_SECOND_LINE,
                                                            GUIDE_TAKE_FIRST,
                                                            GUIDE_REINFORCE,
                                                            GUIDE_ATTACK_NEXT,
                                                            GUIDE_SLOTS,
                                                            GUIDE_TOWER,
                                                            GUIDE_TWO_ENEMIES,
                                                            GUIDE_HEAD_ON,
                                                            CHEST_TITLE,
                                                            CHEST_FREE,
                                                            CHEST_VIDEO,
                                                            CHEST_REWARD,
                                                            NOT_NOW};
};
