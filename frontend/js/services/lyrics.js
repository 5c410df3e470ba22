// Synced lyrics for the media panel. A stand-in until the service is built: it finds no lyrics.

/** The promise of the lyrics of a track; never rejects. */
export function getLyrics() {
  return Promise.resolve(null);
}
