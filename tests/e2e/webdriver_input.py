"""The input of W3C WebDriver, which both its BiDi (Firefox) and its classic
HTTP form (WebKitGTK) take: keys pressed in order and released, held, and a
mouse's click or a finger's tap, as action sources."""

# The WebDriver code points of the keys the tests press by name.
KEYS = {"Shift": "\ue008", "Control": "\ue009", "Alt": "\ue00a", "Meta": "\ue03d",
        "Tab": "\ue004", "Enter": "\ue007", "F1": "\ue031", "F5": "\ue035", "F12": "\ue03c"}


def keys(kind, names):
    return {"type": "key", "id": "keyboard",
            "actions": [{"type": kind, "value": KEYS.get(name, name)} for name in names]}


class Input:
    """Keys and pointers for a page whose perform(sources, release) performs
    the action sources, and releases what they left pressed if asked."""

    repeats_keys = True  # whether a key pressed again while down auto-repeats

    def chord(self, names, repeats=0):
        """The keys pressed in order and released in reverse; the last one
        held through repeats auto-repeats first."""
        if repeats and not self.repeats_keys:
            raise AssertionError("this driver cannot hold a key down")
        source = keys("keyDown", list(names) + [names[-1]] * repeats)
        source["actions"] += keys("keyUp", reversed(names))["actions"]
        self.perform([source], release=True)

    def down(self, name):
        """A key pressed and held, until up."""
        self.perform([keys("keyDown", [name])], release=False)

    def up(self, name):
        self.perform([keys("keyUp", [name])], release=True)

    def click(self, x, y, pointer="mouse"):
        self.perform([{"type": "pointer", "id": pointer, "parameters": {"pointerType": pointer},
                       "actions": [{"type": "pointerMove", "x": int(x), "y": int(y)},
                                   {"type": "pointerDown", "button": 0},
                                   {"type": "pointerUp", "button": 0}]}], release=True)

    def tap(self, x, y):
        self.click(x, y, "touch")
