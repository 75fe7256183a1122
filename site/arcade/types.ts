export interface PimArcadeApi { current: string }
