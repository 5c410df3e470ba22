// Screen time per app. A stand-in until the service is built: it counts nothing.

/** Starts counting; called once at start-up. */
export function startStats() {}
