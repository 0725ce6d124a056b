// Update prompts: the desktop program's update check starts a little after start-up.
export function scheduleUpdateCheck(): void {}
