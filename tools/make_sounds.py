#!/usr/bin/env python3
"""Writes the game's sound definitions: one synthesized clip under Audio/ and one sound effect
under SFX/ for every effect key and music path. Run it again after changing a sound here."""
import content_gen
from content_gen import write

def tone(wave, f, to=0, start=0, dur=0.1, vol=1.0, attack=0.005, decay=0, sustain=1, release=0.03):
    t = {"wave": wave, "frequency": f, "duration": dur, "volume": vol,
         "envelope": {"attack": attack, "decay": decay, "sustain": sustain, "release": release}}
    if to: t["to"] = to
    if start: t["start"] = start
    return t

def track(wave, notes, step, vol=1.0, start=0, attack=0.005, release=0.05, sustain=1, decay=0):
    t = {"wave": wave, "notes": notes, "step": step, "volume": vol,
         "envelope": {"attack": attack, "decay": decay, "sustain": sustain, "release": release}}
    if start: t["start"] = start
    return t

# key: (clip definition, effect volume, random pitch)
EFFECTS = {
    "Click": ({"tones": [tone("square", 1200, 800, dur=0.045, vol=0.35)]}, 0.8, False),
    "ClickTalent": ({"tones": [tone("triangle", 900, 1400, dur=0.08, vol=0.6)]}, 0.8, False),
    "Buy": ({"tones": [tone("square", 988, dur=0.08, vol=0.3), tone("square", 1319, start=0.08, dur=0.25, vol=0.3, release=0.15)]}, 0.9, False),
    "ClaimAchivement": ({"tracks": [track("square", "C5 E5 G5 C6:3", 0.07, vol=0.3, release=0.06)]}, 0.9, False),
    "RewardAchivement": ({"tracks": [track("triangle", "G4 C5 E5 G5:3", 0.09, vol=0.7)]}, 0.9, False),
    "UpgradeTalent": ({"tones": [tone("saw", 300, 900, dur=0.3, vol=0.3), tone("sine", 1200, start=0.25, dur=0.2, vol=0.5, release=0.12)]}, 0.9, False),
    "UnlockWeapon": ({"tones": [tone("noise", 4000, dur=0.08, vol=0.25), tone("square", 200, 1000, dur=0.3, vol=0.3, release=0.1)]}, 0.9, False),
    "Equip": ({"tones": [tone("square", 600, dur=0.05, vol=0.3), tone("square", 900, start=0.05, dur=0.07, vol=0.3)]}, 0.8, False),
    "Unequip": ({"tones": [tone("square", 900, dur=0.05, vol=0.3), tone("square", 600, start=0.05, dur=0.07, vol=0.3)]}, 0.8, False),
    "UnlockRelic": ({"tracks": [track("sine", "E5 G#5 B5 E6:3", 0.08, vol=0.7)]}, 0.9, False),
    "EquipRelic": ({"tones": [tone("sine", 700, 1000, dur=0.12, vol=0.7)]}, 0.8, False),
    "UnequipRelic": ({"tones": [tone("sine", 1000, 700, dur=0.12, vol=0.7)]}, 0.8, False),
    "Unlocked": ({"tracks": [track("square", "C5 E5 G5 C6:4", 0.1, vol=0.3, release=0.1),
                             track("triangle", "C4:2 G4:2 C5:4", 0.1, vol=0.5)]}, 1.0, False),
    "Coin": ({"tones": [tone("square", 988, dur=0.05, vol=0.25), tone("square", 1319, start=0.05, dur=0.18, vol=0.25, release=0.12)]}, 0.6, True),
    "Gameplay/Hit": ({"tones": [tone("noise", 3000, dur=0.08, vol=0.4), tone("square", 200, 80, dur=0.12, vol=0.35)]}, 0.9, True),
    "Heal": ({"tones": [tone("sine", 400, 900, dur=0.35, vol=0.6, release=0.15), tone("triangle", 800, 1800, start=0.1, dur=0.3, vol=0.3)]}, 0.9, False),
    "GetWeapon": ({"tones": [tone("triangle", 500, 1000, dur=0.12, vol=0.6), tone("square", 1000, start=0.1, dur=0.12, vol=0.25)]}, 0.9, False),
    "OpenSkillBox": ({"tones": [tone("noise", 2000, dur=0.1, vol=0.3)], "tracks": [track("triangle", "C5 E5 G5 B5 D6:2", 0.06, vol=0.6, start=0.08)]}, 1.0, False),
    "OpenWeaponBox": ({"tones": [tone("noise", 2000, dur=0.12, vol=0.35), tone("saw", 150, 600, start=0.08, dur=0.3, vol=0.3)]}, 1.0, False),
    "WeaponEquip": ({"tones": [tone("square", 400, 700, dur=0.09, vol=0.3)]}, 0.8, False),
    "WeaponDestroy": ({"tones": [tone("noise", 1500, dur=0.25, vol=0.4, release=0.15), tone("saw", 300, 60, dur=0.3, vol=0.35)]}, 1.0, False),
    "Helicopter": ({"tracks": [track("noise", " ".join(["C2"] * 32), 0.06, vol=0.5, attack=0.002, release=0.03, sustain=0.3, decay=0.02)],
                    "tones": [tone("saw", 55, dur=1.9, vol=0.2, attack=0.2, release=0.4)]}, 0.8, False),
    "Victory": ({"tracks": [track("square", "C5 E5 G5 C6:2 G5 C6:4", 0.12, vol=0.3, release=0.08),
                            track("triangle", "C3:2 G3:2 C4:2 C3:4", 0.12, vol=0.6)]}, 1.0, False),
    "Defeated": ({"tracks": [track("triangle", "G4:2 F4:2 Eb4:2 D4:3 C4:6", 0.16, vol=0.7, release=0.1),
                             track("saw", "G2:4 C2:11", 0.16, vol=0.2)]}, 1.0, False),
    "ZombieSplat": ({"tones": [tone("noise", 1800, dur=0.12, vol=0.4), tone("sine", 150, 60, dur=0.14, vol=0.6)]}, 0.7, True),
    "CarCrash": ({"tones": [tone("noise", 1200, dur=0.4, vol=0.5, release=0.25), tone("square", 120, 40, dur=0.3, vol=0.35)]}, 1.0, True),
    "CarExplode": ({"tones": [tone("noise", 900, dur=0.9, vol=0.6, attack=0.002, release=0.6), tone("saw", 90, 30, dur=0.8, vol=0.4, release=0.5)]}, 1.0, False),
}

# Music: loops of a few bars, mixed to sit under the effects.
MUSIC = {
    "Gameplay/ThemeHome": {"tracks": [
        track("triangle", "E4:2 G4:2 A4:2 G4:2 E4:2 D4:2 C4:4 D4:2 E4:2 G4:2 E4:2 D4:4 -:4", 0.25, vol=0.5, release=0.1),
        track("sine", "C3:4 C3:4 A2:4 A2:4 F2:4 F2:4 G2:4 G2:4", 0.25, vol=0.6, release=0.2)]},
    "Gameplay/ThemeMain": {"tracks": [
        track("square", " ".join(["A2", "A2", "A3", "A2"] * 4 + ["F2", "F2", "F3", "F2"] * 2 + ["G2", "G2", "G3", "G2"] * 2), 0.15, vol=0.18, release=0.04),
        track("triangle", "A4:2 C5:2 E5:2 D5:2 C5:4 A4:4 F4:2 A4:2 C5:4 G4:2 B4:2 D5:4", 0.15, vol=0.45, release=0.06),
        track("noise", " ".join(["C6", "-", "C6:2"] * 8), 0.15, vol=0.08, attack=0.001, release=0.03, sustain=0.2, decay=0.03)]},
    "Gameplay/ThemeBoss": {"tracks": [
        track("saw", " ".join(["D2", "D2", "D3", "D2", "Eb2", "D2", "C3", "D2"] * 4), 0.12, vol=0.18, release=0.03),
        track("square", "D5:2 F5:2 A5:2 Ab5:2 G5:4 F5:4 D5:2 F5:2 Bb5:4 A5:8", 0.12, vol=0.16, release=0.05),
        track("noise", " ".join(["C6", "C6", "-", "C6"] * 8), 0.12, vol=0.1, attack=0.001, release=0.02, sustain=0.2, decay=0.02)]},
}

SPLASH = {"tones": [tone("sine", 220, 880, dur=0.6, vol=0.5, attack=0.05, release=0.2),
                    tone("triangle", 440, 1760, start=0.1, dur=0.5, vol=0.3, release=0.3)]}

content_gen.parse_args(__doc__)
for key, (clip, volume, pitch) in EFFECTS.items():
    write("Audio/" + key, dict({"type": "AudioClip"}, **clip))
    write("SFX/" + key, {"type": "SoundEffect", "clips": ["Audio/" + key], "volume": volume, "randomPitch": pitch})
for path, clip in MUSIC.items():
    write("Audio/" + path, dict({"type": "AudioClip"}, **clip))
    write("SFX/" + path, {"type": "SoundEffect", "clips": ["Audio/" + path], "volume": 0.45, "randomPitch": False})
write("Audio/Splash", dict({"type": "AudioClip"}, **SPLASH))
