"""The hand-picked name stock of the fictional scene: handles, title words and whole titles.

Everything here is invented. make_world.py draws from it; no two handles share a stem, and
each recipe for titles is used only a handful of times, so that no pattern shows through.
"""

# Handles: every one invented, no two sharing a stem (checked by the content tests).
HANDLES = """
Abbot 9, Adrelle, Alvosk, Amberjit, Anselk, Arnitz, Aubrenn, Axelwood,
Bagrin, Balloch, Barnaby Ink, Pilchard, Blinkard, Bodkin, Boolwen, Brackle, brumb, Burrcat,
Cadwin, Calvessa, Candor, Cap 11, Carbo, Cedrix, Chaffin, Chiselwick, Clam, Corvandi,
Crumhorn, Cuds, Cyprin, Dagny, Dally K, Dewclaw, Dimm, Dobrin, Doxy Moxy, Drumlin,
duskie, Eavesly, Eddo, Elkhorn, Embry, Emmerlin, Enzo Flat, Erlking, Estwick, Fallowtide,
Farrago, Felsic, Fiddlehead, Flintmouse, Floxe, Frayne, Fumbly, Gadwall, Galloper, Garnock,
Gideon Tam, Gillyflower, gLiNT, Gorsebird, grayl, Okra, Gudrunn, Halcyra, Hamsel, Harbin,
hedge, HX, Hobnail, Hollin, Hoot, Hurtle, Ibbot, Icefern, Idris Vale, Imbrie,
Inchworm, Isolde K, Jackdaw, Jaffer, Jasperine, JoBBo, Jolter, Juniper Q, Kaddish, Kasimir,
Keel, Kestle, K.J., Kipperling, Knotgrass, KRM, Ladd, Lamorna, Larkspur,
Leveret, Limnik, Loppet, Lowrie, Lupine, Lyndra, Madrigal, Mallow, Marl, Medd,
Milkweed, Mizzen, Mogwell, moonw0rt, Mud 4, Nackle, Nebbish, Nettle, Nb7, Nod,
Nutmeg, Oakum, Obbligato, Ogham, Olverin, Onslow, Oriel, Osprey Jane, Otto P., Ouzel,
Padgett, Palfrey, Pamplemousse, Parsnip, Peewit, Peri 2, Pibroch, Piccalilli, Plinth, pOoka,
Potsherd, Crotchet, Quibble, Quillon, Quince, R.J. Rackwell, Raddle, Ragwort, Rampion, Rebbick,
Redshank, Raff, Rimple, Rookwood, Rumbo, Saffrey, Samph, Scrimshaw, Smudger, Selkie,
Shanty, SKR, Slubber, Smew, Nib 9, Quillet, Spinney, Sprocket, sTOAT, Swale, Tadpole,
Tamarind, Tansy, Tatt, Teasel, Thimbleby, Throstle, Tid64, Tinka, Toad, Tolliver,
Trundle, Tussock, Umbrage, Upsilon, Urchin, Valerian, Vesper Lee, Vetch, Vimmo Ray, Wagtail,
Wallaby, Wendigo, Whimbrel, Widdershins, Wibbert, Winnow, Wobbegong, Wrackline, YK,
Yomp, Yokel, Zabaglione, Zanzibart, Z.P., Zither, Zomby Nox
"""

# One-word titles: uncommon words and coinages.
ONE = """
Aftershine, Albedo, Alembic, Anemone, Aperture, Archipelago, Armature, Astrolabe, Aubade,
Backwash, Balustrade, Barometer, Bathysphere, Belfry, Bellwork, Bilgewater, Bindweed, Birdcage,
Blackletter, Blotter, Bobbin, Bollard, Brazier, Breakwater, Brimstone, Buttress, Calliope,
Canticle, Carillon, Carousel, Cartouche, Catchment, Cenotaph, Chandlery, Chiaroscuro, Cinderbox,
Clinker, Clockwork, Cobweb, Coracle, Corbel, Cormorant, Cowrie, Crenel, Crosswind, Cuttlebone,
Daguerre, Damask, Davit, Deadlight, Dovetail, Downdraft, Dragnet, Driftglass, Drumroll,
Dustjacket, Eddystone, Eiderdown, Embrasure, Escapement, Estuary, Eventide, Farthingale,
Fathomline, Felucca, Fenlight, Filigree, Firebreak, Flotsam, Flywheel, Foghorn, Foundry,
Fretwork, Gallimaufry, Gantry, Gargoyle, Gazebo, Gimbal, Glasswork, Gloaming, Gossamer,
Granary, Gravelpit, Grommet, Gunwale, Halyard, Hawser, Headland, Heliograph, Hinterland,
Hoarfrost, Honeycomb, Hourglass, Inkwell, Isobar, Jetsam, Kaleidoscope, Keystone, Kiln,
Lamplighter, Lantern, Lattice, Ledger, Lichgate, Limelight, Lodestar, Longboat, Mainspring,
Mangrove, Marquetry, Meridian, Millrace, Millstone, Moraine, Mothwing, Nightjar, Nocturne,
Oakwright, Obelisk, Oxbow, Palimpsest, Pantograph, Parallax, Pendulum, Periscope, Pewter,
Phosphor, Pinwheel, Plumbline, Porthole, Quarry, Quillwork, Rainshadow, Reliquary, Riverglass,
Rookery, Rushlight, Saltmarsh, Scaffold, Scriptorium, Semaphore, Sextant, Shingle, Skylark,
Slipstream, Solder, Spindrift, Spinnaker, Starboard, Stillwater, Sundial, Tallow, Tamarisk,
Telegraph, Tessera, Thimblerig, Tidewater, Tinderbox, Topsail, Trellis, Tumbleweed, Undertone,
Vellum, Verdigris, Vestibule, Watershed, Weathercock, Whirligig, Wickerwork, Windlass, Wireframe,
Woodsmoke, Zoetrope, Anvilhead, Bellringer, Bittern, Boathook, Candlemass, Capstone, Chaffinch,
Cloudburst, Coalface, Cockleshell, Daybreak, Dragonfly, Duckweed, Ebbtide, Fernbrake, Firefly,
Flagstone, Gaslight, Gooseberry, Greenhouse, Hailstone, Haystack, Highwire, Hilltop, Inglenook,
Ironside, Jackstraw, Kingfisher, Knapsack, Lamppost, Landslide, Lockkeeper, Marshlight, Mooring,
Nettlebed, Nightwatch, Nutshell, Outrigger, Paddlewheel, Pinecone, Quicksilver, Rainmaker,
Rosehip, Sandbar, Scarecrow, Seashell, Shipwright, Snowdrift, Starling, Steeplejack, Stonechat,
Sunspot, Thornbush, Tinsmith, Towpath, Treetop, Tidemill, Waterwheel, Whetstone, Windfall
"""

# Words from other languages, used alone or with a second word.
FOREIGN = """
Abendrot, Acqua Alta, Aurinko, Bokeh, Calma, Cielo, Crepuscolo, Dämmerung, Dolce Fuoco,
Ensimmäinen, Away Fever, Fin de Ligne, Fleuve, Sofa Kingdom, Hanami, Hiljaisuus, Pocketful, Isola,
Kaamos, Leafshade, Kvällsljus, La Deriva, Halfway Fine, Luminosa, Lumière Noire, Mañana, By Hand,
Mono no Aware, Nebbia, Nocturnia, Notturno, Ombra, Ostinato, Pianissimo, Querencia, Revenant,
Saudade, Sehnsucht, Silta, Sisu, Solstizio, Sotto Voce, Tempesta, Tramonto, Unread Pile,
Ukiyo, Valo, Vento, Verano, Wabi, Yugen, Zugzwang, Zwielicht, Fata Morgana, Dolce Far Niente,
Kalte Sonne, Mare Nostro, Nuit Blanche, Sol Poniente, Vita Brevis, Terra Nova Est
"""

# Acronyms and letter names.
ACRONYMS = """
K.I.L.N., T.R.A.M., S.P.L.I.C.E., RVX-9, OXO, QRZ, V.O.X.E.L., ZX-Mirage, H.A.L.O.
Forever, F.I.G.S., N.E.O.N. Rain, LPT1 Blues, IRQ7, NMI, B.R.I.N.E., GOTO 10, D.R.I.F.T.,
P.O.K.E., CRTC, DMA Sunday, KX-421, W.A.S.P.S., M.O.T.H., VBLANK, ROM Dust, H.E.X.,
C.A.I.R.N., Q.U.I.L.L., TTL Love, R.O.O.K.
"""

# Puns and jokes, written whole.
PUNS = """
Sine of the Times, Cache and Carry, Loop Hole, Copper Bottomed, Bit Rot Blues,
Vector Victorious, Pixel Perfect Storm, Scroll of Honour, Frame Rate Expectations,
Beam Me Up Sprite, Buffer Zone, Byte Club, Stack Overflowers, Bus Error Express,
Interrupted Sleep, Palette Cleanser, Dither and Yon, Blitter Sweet, Tile and Error,
Voxel Populi, Raster Farian, Plasma Present, Rotozoom Service, Mode of Transport,
Bitplane Crash, Dot Matrix Revolt, Fractal Reserve, Pseudo Random Access, Sprite Night,
Chunky Pixel Soup, Bump Mapping Ahead, Shadebob Shuffle, Phong Shui, Gouraud Control,
Texture Messenger, Offset Printing, Pulse Width Radio, Sample Size Fits All, Arp Attack,
Chip Off the Block, Tracker Jacket, Wave Goodbye, Noise Pollution, Filter Coffee,
Portamento Pizza, Vibrato Vendetta, Octave Hours, Bass Instinct, Treble Maker,
Fade to Grey Code, Sixteen Colour Summer, Sinus Infection, Screen Saver of Souls,
Hello Cruel Raster, Clear the Decks, Bytes of Passage, Sprite of Spring, Moiré the Merrier,
Carry the Zero, Null and Void, Scan Lines Only, Half a Byte, Mind the Gap Byte, Peek a Boo,
Pokes and Peeks, Copper Kettle Blues, Sound of Silicon, Sprites Unlimited, Break Point Blank,
Raster Against Time, Tape Loader Rhapsody, Mouse Trap Door, Fast Loader Love
"""

ADJ = """
Slow, Quiet, Burnt, Hollow, Paper, Glass, Northern, Sunken, Folded, Patient, Crooked, Lamplit,
Brackish, Woven, Tidal, Rusted, Amber, Copper, Pale, Salted, Winter, Unlit, Borrowed, Bright,
Narrow, Tangled, Open, Low, Drowned, Gilded, Hushed, Scattered, Sleepless, Weathered, Frozen,
Velvet, Crimson, Distant, Restless, Silver, Broken, Humming, Drifting, Sunday, Midnight,
Leaden, Feral, Tender, Lucid, Jagged, Wandering, Faded, Careful, Secret, Wooden, Electric,
Hungry, Lonely, Mended, Gentle, Heavy, Last, Early, Thin, Little, Western, Eastern, Seventh,
Iron, Marble, Bitter, Honest, Forgotten, Shallow, Endless, Idle, Stray, Plain
"""

NOUN = """
Brine, Cinder, Harrow, Quartz, Marrow, Fathom, Filament, Orrery, Murmur, Sorrel, Bramble,
Wicker, Tinder, Loom, Spindle, Cairn, Vesper, Shoal, Thistle, Rivet, Tangent, Umber, Whorl,
Ferry, Bellows, Chimney, Orchard, Lighthouse, Causeway, Signal, Ember, Moth, Heron, Anchor,
Beacon, Compass, Ribbon, Kettle, Lantern Fish, Ladder, Tunnel, Meadow, Harbour, Furnace,
Quarrel, Garden, Radio, Mirror, Engine, Satellite, Cathedral, Ferris Wheel, Paper Boat,
Tramline, Viaduct, Stairwell, Rooftop, Lagoon, Glacier, Comet, Nebula, Kestrel, Raven, Otter,
Badger, Beetle, Hornet, Lynx, Marten, Osprey, Wren, Fox, Pike, Salmon, Eel, Oyster, Coral,
Pebble, Ember Glow, Candle, Ink, Chalk, Rust, Smoke, Static, Thunder, Drizzle, Frost, Hail,
Monsoon, Sirocco, Dune, Canyon, Geyser, Reef, Atoll, Fjord, Delta, Bog, Marsh, Thicket, Copse,
Hedgerow, Gatehouse, Turret, Cellar, Attic, Parlour, Pantry, Larder, Scullery, Gallery,
Circuit, Cipher, Keystroke, Cursor, Pixel, Scanline, Vector, Matrix, Lens, Prism, Spectrum,
Echo, Chorus, Cadence, Refrain, Overture, Lullaby, Ballad, Anthem, Hymn, Requiem, Serenade
"""

# Phrase shapes: each kept to a handful of uses so no recipe shows through.
PHRASES = [
    ("The {N} of {P}", 4), ("Notes from {P}", 3), ("{A} {N}", 260), ("{N} at Dawn", 2),
    ("After the {N}", 3), ("{N} Under Glass", 2), ("Beyond the {N}", 2), ("{N}fall", 3),
    ("{P} by Night", 3), ("A {N} for {P}", 2), ("{N} in Reverse", 2), ("Until the {N}", 2),
    ("Sleeping {N}", 2), ("Postcards from {P}", 2), ("{N} Machine", 3), ("Where {N}s Go", 2),
    ("{N} Theory", 2), ("Ode to a {N}", 2), ("{P} Express", 2),
    ("Inside the {N}", 2), ("{N} Protocol", 2), ("Two Hours to {P}", 1), ("Last Train to {P}", 1),
]

GAME_PHRASES = [
    ("{N} Run", 3), ("Operation {N}", 3), ("{N} Keeper", 2), ("Escape from {P}", 2),
    ("{N} Panic", 2), ("{N} Brothers", 1), ("{N} Tycoon", 2), ("Attack of the {N}s", 2),
    ("{N} Quest", 2), ("Mighty {N}", 2), ("{N} Dash", 2), ("Tiny {N} Rescue", 2),
]

MUSIC_PHRASES = [
    ("Songs from {P}", 3), ("{N} Tapes", 4), ("{N} Sessions", 3), ("{A} Tones", 3),
    ("Music for {N}s", 2), ("{P} Chip Diaries", 1), ("Lullabies for {N}s", 2), ("Mixtape {R}", 1),
    ("{A} Frequencies", 2), ("The {N} Suite", 3), ("{N} Songbook", 2), ("Three Chords and a {N}", 1),
]

TOOL_NAMES = """
Quillpack, Fontbench, Rastermill, Tapeloom, Spritewright, Crunchbox, Palettier, Mapsmith Pro,
Samplewash, Diskbinder, Tracklathe, Linkhammer, Squeezebox Packer, Glyphforge, Tilejoiner,
Wavesculpt, Chipsketch, Scrollkit, Copperlist Editor, Dithermill, Loopcutter, Bitweaver,
Huffsqueeze, Sectorsmith, Notepin, Envelope Lab, Sprite Atlas, Vectorbench, Framegrab Kit,
Colour Cycler, Beatgrid, Depacker Deluxe, Bootwright, Macro Mangle, Fontlathe, Rotolab
"""


def split(block):
    return [w.strip() for w in block.replace("\n", " ").split(",") if w.strip()]
